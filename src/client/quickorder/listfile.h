#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace dovrek {

// The text of a list file for the quick order: a .csv or .txt as its bytes say (listFileText), an
// .xlsx as the cells of its first sheet, a tab between cells and a line per row. nullopt, with
// the reason in Turkish in *error, for a file that cannot be read.
std::optional<QString> readListFile(const QString &fileName, QString *error);

// The first sheet of an .xlsx workbook in that form; nullopt when the bytes are no workbook.
std::optional<QString> xlsxSheetText(const QByteArray &workbook);

} // namespace dovrek
