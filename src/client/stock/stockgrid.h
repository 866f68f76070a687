#pragma once

#include "client/page.h"
#include "widgets/grid/gridcolumn.h"
#include "widgets/grid/gridview.h"

#include <QLocale>
#include <QString>

#include <vector>

class QPainter;

namespace dovrek {

// The search box's letters: Turkish letters to their plain Latin counterparts, then upper case,
// so the server always gets "FREN BALATASI" whether "fren balatası" or "FREN BALATASI" was typed.
QString aramaHarfleri(const QString &text);

// The combined price cell: list price, the campaign price when there is one, net price and the
// VAT-inclusive price, one line each, every line ended by "\r\n". Missing values count as 0.
QString fiyatBilgisiMetni(const GridRow &row, const QLocale &locale = QLocale());
void fiyatBilgisiCiz(QPainter &p, const GridCellContext &ctx);

// The stock grid `cxGrid1` and its view `cxGrid1DBTableView1`: 35 columns in the order users
// know them, each weight being the column's share of the width.
GridOptions stokGridAyarlari();
std::vector<GridColumn> stokKolonlari();

inline constexpr int kDarSatir = 100;
inline constexpr int kGenisSatir = 50;
// Compact rows (the grid's menu): one line of text wide, the combined price cell's four lines narrow.
inline constexpr int kDarSatirKompakt = 68;
inline constexpr int kGenisSatirKompakt = 22;
inline constexpr int kFiyatBilgisiGenisligi = 150; // the combined cell's width in the narrow layout, at least
// The longest line the combined cell shows for prices under a million.
inline const QString kEnUzunFiyatSatiri = QStringLiteral("Kampanyalı Fiyat: 999.999,99");

// The width rule of the stock grid for a main window of the given outer width (narrow below
// kGenisEkran): wide, the four
// price columns and the weighted widths; narrow, the combined price cell at a fixed width and the
// other columns sharing the rest by weight, in rows twice as high. Without campaign prices (user
// type 4) the wide layout leaves "Kampanyalı Fiyat" hidden.
void StokGridDuzenle(GridView &grid, int pencereGenisligi, bool kampanyaFiyati = true);

} // namespace dovrek
