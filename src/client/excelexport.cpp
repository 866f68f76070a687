/*
 * Asks for a file name, forces the ".xlsx" extension onto it, writes the grid there and shows any
 * error text the grid returns.
 */
#include "client/excelexport.h"

#include "platform/message.h"
#include "widgets/grid/gridview.h"
#include "widgets/savedialog.h"

#include <QFileInfo>

namespace dovrek {

void exportGridToExcel(const GridView &grid, QWidget *window)
{
    std::optional<QString> dosya = SaveDialogExecute(window, QStringLiteral("Excel (*.xls*)"));
    if (!dosya)
        return;
    const QFileInfo info(*dosya);
    // For example, "rapor" becomes "rapor.xlsx" and "rapor.xls" becomes "rapor.xlsx" in the same
    // folder, while "Rapor.XLSX" is kept as typed.
    if (info.suffix().isEmpty())
        *dosya += QStringLiteral(".xlsx");
    else if (info.suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) != 0)
        *dosya = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".xlsx");
    QString hata;
    if (!grid.exportToXlsx(*dosya, &hata))
        BenimMesaj(hata, MsgDlgType::Error, MsgDlgBtn::OK, MsgDlgBtn::OK);
}

} // namespace dovrek
