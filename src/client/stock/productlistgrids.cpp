/*
 * Describes the columns and look of two product list grids as tables of Line entries, which
 * listColumns turns into GridColumn values. listOptions sets the shared base (grid and view names,
 * footer, 40-pixel rows and header), and each grid's options function adds its own font and, for
 * new products, row colours. The field name alone decides right alignment, icon cells, the centred
 * discount text and the count footer, so the same field behaves alike in both grids.
 */
#include "client/stock/productlistgrids.h"

#include "widgets/grid/gridicons.h"

namespace dovrek {

namespace {

// The table's words for how a column starts (Fixed: hidden and never offered in the chooser).
constexpr Shown Hidden = Shown::Offered, Visible = Shown::Yes, Fixed = Shown::Never;

// One line of a grid's column table.
struct Line {
    // Becomes the column's objectName, as given in the table.
    const char *name;
    // Dataset field the column shows; listColumns also matches on it for the special cases.
    const char *field;
    // Header text in UTF-8; it may be empty.
    const char *caption;
    // Starting state: Hidden, Visible or Fixed.
    Shown shown;
    // Relative width; the starting width is 50 pixels per unit.
    int weight;
};

GridOptions listOptions(const char *grid, const char *view)
{
    // Every list grid gets a footer; the only summary in it is set per column in listColumns.
    GridOptions o{.gridName = QString::fromLatin1(grid), .viewName = QString::fromLatin1(view), .footer = true};
    o.style.rowHeight = 40;
    o.style.headerHeight = 40;
    return o;
}

// The columns in table order; prices and quantities right-aligned, the icon fields as icons,
// the discount text centred, the footer's count on OEM1 (seen when the user shows the column).
std::vector<GridColumn> listColumns(std::initializer_list<Line> lines, CellKind text)
{
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    std::vector<GridColumn> out;
    for (const Line &l : lines) {
        // Each column starts as the grid's own text kind, 50 × weight pixels wide. For example,
        // ADI with weight 3 starts 150 pixels wide.
        GridColumn c{.field = QString::fromLatin1(l.field), .caption = QString::fromUtf8(l.caption),
            .objectName = QString::fromLatin1(l.name), .weight = l.weight, .width = 50 * l.weight, .kind = text};
        // setShown turns the table's Hidden, Visible or Fixed into the column's visibility
        // settings.
        setShown(c, l.shown);
        const QLatin1String f(l.field);
        // Money and quantity fields line up on the right. None of the icon fields below is in this
        // list, so nothing overrides it.
        if (f == QLatin1String("FIYAT") || f == QLatin1String("LISTEFIYAT1") || f == QLatin1String("KAMPFIYAT")
            || f == QLatin1String("ESKIFIYAT") || f == QLatin1String("NETFIYAT") || f == QLatin1String("KDVDAHIL")
            || f == QLatin1String("KALAN") || f == QLatin1String("ALINANSIPARIS") || f == QLatin1String("VERILENSIPARIS")
            || f == QLatin1String("KDV") || f == QLatin1String("INDIRIM"))
            c.alignment = right;
        // Turns the column into an icon cell. The kind and images replace the text ones, the cell
        // is centred, and incremental search is off because the cell has no text to type against.
        const auto icon = [&c](CellKind kind, std::vector<QPixmap> images) {
            c.kind = kind;
            c.images = std::move(images);
            c.alignment = Qt::AlignCenter;
            c.incrementalSearch = false;
        };
        // K, Y and RESIM show a single flag image each, while DURUM chooses from the whole status
        // icon list.
        if (f == QLatin1String("K"))
            icon(CellKind::PictureFlag, {GridIcons::campaign()});
        else if (f == QLatin1String("Y"))
            icon(CellKind::PictureFlag, {GridIcons::newItem()});
        else if (f == QLatin1String("RESIM"))
            icon(CellKind::PictureFlag, {GridIcons::picture()});
        else if (f == QLatin1String("DURUM"))
            icon(CellKind::StatusIcon, GridIcons::statusList());
        else if (f == QLatin1String("INDIRIMYAZI")) {
            // The discount text stays text but is centred, like the icon cells.
            c.kind = CellKind::CenteredLabel;
            c.alignment = Qt::AlignCenter;
        }
        if (f == QLatin1String("OEM1"))
            c.footer = FooterSummary::Count;
        out.push_back(std::move(c));
    }
    return out;
}

} // namespace

GridOptions newProductsGridOptions()
{
    // The shared base already sets the names, the footer and the 40-pixel rows; only colours and
    // the font are added here.
    GridOptions o = listOptions("cxGrid6", "cxGridDBTableView5");
    o.style.evenRow = Qt::white; // the other way round from the stock grid
    o.style.oddRow = QColor(239, 239, 239);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    o.style.cellFont = f;
    return o;
}

std::vector<GridColumn> newProductsColumns()
{
    // Table order is display order. The Fixed STOK_STOKNO column is never offered, but
    // ProductListPage::openFocused reads that field to open a row. Cells use plain Text, unlike
    // the campaign grid's wrapped text.
    return listColumns(
        {
            {"cxGridDBColumn1", "OEM1", "Oem1", Hidden, 2},
            {"cxGridDBColumn2", "OEM2", "Oem2", Hidden, 2},
            {"cxGridDBColumn3", "OEM3", "Oem3", Hidden, 2},
            {"cxGridDBColumn5", "BARKOD", "OemNo", Visible, 2},
            {"cxGridDBColumn9", "URETICIKODU", "Üretici Kod", Visible, 2},
            {"cxGridDBColumn4", "ADI", "Açıklama", Visible, 3},
            {"cxGridDBColumn6", "OEM4", "Oem4", Hidden, 2},
            {"cxGridDBColumn7", "STOK_STOKNO", "", Fixed, 1},
            {"cxGridDBColumn8", "FINISHKOD", "Kod", Hidden, 2},
            {"cxGridDBColumn10", "BARKOD_BARKODNO", "", Fixed, 1},
            {"cxGridDBColumn11", "DIGERADI", "Diğer Adı", Hidden, 3},
            {"cxGridDBColumn12", "DPKOD", "", Fixed, 2},
            {"cxGridDBColumn13", "OEMNO", "Oem No", Hidden, 2},
            {"cxGridDBColumn14", "BIRIM", "Birim", Visible, 1},
            {"cxGridDBColumn15", "MARKA", "Marka", Visible, 2},
            {"cxGridDBColumn16", "MODEL", "Model", Visible, 2},
            {"cxGridDBColumn17", "ANAGRUP", "Ana Grup", Hidden, 2},
            {"cxGridDBColumn18", "OZELKOD", "Özel Kod", Hidden, 2},
            {"cxGridDBColumn19", "KALAN", "", Fixed, 1},
            {"cxGridDBColumn20", "PKOD", "", Fixed, 1},
            {"cxGridDBColumn21", "KDV", "", Hidden, 1},
            {"cxGridDBColumn22", "ALINANSIPARIS", "", Fixed, 1},
            {"cxGridDBColumn23", "VERILENSIPARIS", "", Fixed, 1},
            {"cxGridDBColumn24", "FIYAT", "Liste Fiyatı2", Hidden, 2},
            {"cxGridDBTableView5K", "K", "Kampanyalı", Visible, 1},
            {"cxGridDBTableView5LISTEFIYAT1", "LISTEFIYAT1", "Liste Fiyatı", Visible, 2},
            {"cxGridDBTableView5KAMPFIYAT", "KAMPFIYAT", "Kampanyalı Fiyatı", Visible, 2},
            {"cxGridDBTableView5INDIRIMYAZI", "INDIRIMYAZI", "Indirim Oran", Visible, 2},
            {"cxGridDBColumn27", "INDIRIM", "İndirim Oran", Fixed, 1},
            {"cxGridDBColumn28", "NETFIYAT", "Net Fiyatı", Visible, 2},
            {"cxGridDBColumn29", "KDVDAHIL", "KDV Dahil Fiyat", Visible, 2},
        },
        CellKind::Text);
}

GridOptions campaignGridOptions()
{
    // Only the cell font changes from the shared base; the row colours stay as GridOptions gives
    // them.
    GridOptions o = listOptions("cxkampanyali", "cxGridDBTableViewkampanyali");
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    o.style.cellFont = f;
    return o;
}

std::vector<GridColumn> campaignColumns()
{
    // Unlike the new-products table, this one has the RESIM, Y and DURUM icon columns, and FIYAT
    // is captioned as the campaign price, beside ESKIFIYAT.
    return listColumns(
        {
            {"cxGridDBColumn25", "OEM1", "Oem1", Hidden, 2},
            {"cxGridDBColumn26", "OEM2", "Oem2", Hidden, 2},
            {"cxGridDBColumn30", "OEM3", "Oem3", Hidden, 2},
            {"cxGridDBColumn32", "BARKOD", "Barkod", Visible, 2},
            {"cxGridDBColumn36", "URETICIKODU", "Üretici Kod", Visible, 2},
            {"cxGridDBColumn31", "ADI", "Açıklama", Visible, 3},
            {"cxGridDBColumn33", "OEM4", "Oem4", Hidden, 2},
            {"cxGridDBColumnSTOK_STOKNO", "STOK_STOKNO", "", Fixed, 1},
            {"cxGridDBTableViewkampanyaliRESIM", "RESIM", "Resim", Visible, 1},
            {"cxGridDBColumn35", "FINISHKOD", "Kod", Hidden, 2},
            {"cxGridDBColumn37", "BARKOD_BARKODNO", "", Fixed, 1},
            {"cxGridDBColumn38", "DIGERADI", "Diğer Adı", Hidden, 3},
            {"cxGridDBColumn39", "DPKOD", "", Fixed, 2},
            {"cxGridDBColumn40", "OEMNO", "Oem No", Hidden, 2},
            {"cxGridDBColumn41", "BIRIM", "Birim", Visible, 1},
            {"cxGridDBColumn42", "MARKA", "Marka", Visible, 2},
            {"cxGridDBColumn43", "MODEL", "Model", Visible, 2},
            {"cxGridDBColumn44", "ANAGRUP", "Ana Grup", Hidden, 2},
            {"cxGridDBColumn45", "OZELKOD", "Özel Kod", Hidden, 2},
            {"cxGridDBColumnKALAN", "KALAN", "", Fixed, 1},
            {"cxGridDBColumn47", "PKOD", "", Fixed, 1},
            {"cxGridDBColumn48", "KDV", "", Hidden, 1},
            {"cxGridDBColumn49", "ALINANSIPARIS", "", Fixed, 1},
            {"cxGridDBColumn50", "VERILENSIPARIS", "", Fixed, 1},
            {"cxGridDBTableViewkampanyaliESKIFIYAT", "ESKIFIYAT", "Liste Fiyatı", Visible, 2},
            {"cxGridDBColumn51", "FIYAT", "Kampanyalı Fiyatı", Visible, 2},
            {"cxGridDBColumn52", "Y", "Yeni", Visible, 1},
            {"cxGridDBColumn53", "K", "Kampanyalı", Visible, 1},
            {"cxGridDBColumn54", "INDIRIM", "İndirim Oran", Fixed, 1},
            {"cxGridDBTableViewkampanyaliINDIRIMYAZI", "INDIRIMYAZI", "İndirim Oran", Visible, 2},
            {"cxGridDBColumn55", "NETFIYAT", "Net Fiyatı", Visible, 2},
            {"cxGridDBColumn56", "KDVDAHIL", "KDV Dahil Fiyat", Visible, 2},
            {"cxGridDBColumn57", "DURUM", "Durum", Visible, 1},
        },
        CellKind::WrappedText);
}

} // namespace dovrek
