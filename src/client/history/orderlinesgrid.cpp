/*
 * Builds the order-lines grid for one of three windows from a single column table. Each Row gives
 * a field, its caption, its width weight and one Shown letter per window. makeOrderLinesGrid walks
 * the table in order and skips that window's X columns. It takes visibility and chooser access
 * from the letter, right-aligns Double fields, adds the per-field footers and cell kinds, then
 * binds the grid to the caller's dataset.
 */
#include "client/history/orderlinesgrid.h"

#include "widgets/grid/gridicons.h"
#include "widgets/grid/gridview.h"
#include "wire/orderrecords.h"

namespace dovrek {

namespace {

// Per window: shown at start, hidden but offered by the chooser, hidden and kept out, or no
// column at all.
enum Shown : char { Y = 'Y', O = 'O', N = 'N', X = 'X' };

struct Row {
    OrderLineRecord::Field field;
    const char *caption; // nullptr: the header shows the field name
    // Relative share of the width, used when the grid spreads widths by weight.
    int weight;
    Shown detail, movements, balances;
};

using enum OrderLineRecord::Field;

// In the view's order; the shown columns of each window come in the order its list has them.
constexpr Row kColumns[] = {
    {VERILISTARIHI, "Sipariş Tarihi", 1, Y, Y, Y},
    {BARKOD, "Barkod", 2, Y, Y, Y},
    {FINISHKOD, "FinishKod", 2, Y, Y, Y},
    {OEMNO, "OEMNo", 2, Y, Y, Y},
    {STOKADI, "Stok Açıklama", 3, Y, Y, Y},
    {MIKTAR, "Miktar", 1, Y, Y, Y},
    {BIRIMFIYAT, "Birim Fiyat", 1, Y, Y, Y},
    {ILKFIYAT, "İlk Fiyat", 1, X, N, N},
    {TUTAR, "Tutar", 1, Y, Y, Y},
    {INDIRIMYAZI, "İn.Oranı%", 2, Y, X, Y},
    {INDIRIMORANI1, "İn.Oranı%", 1, O, Y, O},
    {NETBIRIMFIYAT, "Net Fiyat", 1, Y, Y, Y},
    {KDV, nullptr, 1, Y, Y, Y},
    {VERGITUTARI, "Vergi Tutarı", 1, Y, Y, Y},
    {NETTUTAR, "Net Tutar", 1, Y, Y, Y},
    {VEREN, "Veren", 1, Y, Y, Y},
    {TESLIMEDILEN, "Teslim Edilen", 1, Y, Y, Y},
    {KALAN, "Kalan Bakiye", 1, Y, Y, Y},
    {ELDEKI, "Eldeki", 1, X, N, N},
    {ALINANSIPARIS, nullptr, 1, X, N, N},
    {VERILENSIPARIS, nullptr, 1, X, N, N},
    {DURUM, "Durum", 1, X, Y, Y},
    {SIPARISNO, "Sipariş No", 0, O, N, N},
    {TARIH, "Tarih", 1, O, O, O},
    {INDIRIMORANI2, nullptr, 1, O, N, O},
    {INDIRIMORANI3, nullptr, 1, O, N, O},
    {INDIRIMORANI4, nullptr, 1, O, X, O},
    {KUR, "Kur", 1, O, O, O},
    {SAAT, "Saat", 1, O, O, O},
    {ACIKLAMA, "Açıklama", 1, O, O, O},
    {OEM1, nullptr, 1, O, O, O},
    {OEM2, nullptr, 1, O, O, O},
    {OEM3, nullptr, 1, O, O, O},
    {OEM4, nullptr, 1, O, O, O},
    {DIGERADI, nullptr, 1, O, O, O},
    {DPKOD, nullptr, 1, O, O, O},
    {MARKA, "Marka", 1, O, O, O},
    {MODEL, "Model", 1, O, O, O},
    {ANAGRUP, "Ana Grup", 1, O, O, O},
    {OZELKOD, "Özel Kod", 1, O, O, O},
    {PKOD, nullptr, 1, O, O, O},
    {SIRANO, nullptr, 0, N, N, N},
    {CARINO, nullptr, 0, N, X, X},
    {AKTAR, nullptr, 0, N, N, N},
    {STOKNO, nullptr, 0, N, N, N},
    {TESLIM, nullptr, 0, N, N, N},
    {KARGO, nullptr, 0, N, N, N},
    {STOKHAR_NO, nullptr, 0, X, N, N},
    {INDIRIMTUTAR, "İndirim Tutar", 1, N, N, N},
    {KURTL, nullptr, 1, N, N, N},
    {VERENIDNO, nullptr, 1, N, N, N},
    {TESLIMID, nullptr, 1, N, N, N},
    {KARGOID, nullptr, 1, N, N, N},
    {IDNO, nullptr, 1, N, N, N},
    {VERENSIRANO, nullptr, 1, N, N, N},
    {CARIKOD, "Cari Kod", 1, N, N, N},
    {CARIADI, "Cari Adı", 1, N, N, N},
    {STOK_STOKNO, nullptr, 1, N, N, N},
    {URETICIKODU, nullptr, 1, N, N, N},
};

// Balances falls out of the switch into the last return, so every path returns a value. For
// example, INDIRIMYAZI is X for Movements, so that window shows INDIRIMORANI1 under "İn.Oranı%".
// Detail and Balances show INDIRIMYAZI and only offer INDIRIMORANI1 in the chooser.
Shown shownIn(const Row &r, OrderLinesGrid which)
{
    switch (which) {
    case OrderLinesGrid::Detail:
        return r.detail;
    case OrderLinesGrid::Movements:
        return r.movements;
    case OrderLinesGrid::Balances:
        break;
    }
    return r.balances;
}

// The enum value is used as the index into fields(), so the enum has to follow the order of
// fields().
bool isAmount(OrderLineRecord::Field f)
{
    return OrderLineRecord::fields()[size_t(f)].type == FieldType::Double;
}

} // namespace

GridView *makeOrderLinesGrid(OrderLinesGrid which, Dataset *lines, QWidget *parent)
{
    GridOptions options{.gridName = which == OrderLinesGrid::Movements ? QStringLiteral("cxGrid1") : QStringLiteral("cxGrid2"),
        .viewName = QStringLiteral("cxGridDBTableView1"),
        .footer = true};
    options.style.rowHeight = 40;
    options.style.headerHeight = 40;

    std::vector<GridColumn> columns;
    for (const Row &r : kColumns) {
        const Shown shown = shownIn(r, which);
        if (shown == X)
            continue;
        GridColumn c;
        c.field = OrderLineRecord::name(r.field);
        if (r.caption)
            c.caption = QString::fromUtf8(r.caption);
        // Y is shown; O is hidden but can be chosen; N is hidden and kept out of the chooser.
        c.visible = shown == Y;
        c.customizable = shown != N;
        c.weight = r.weight;
        // The amount alignment is set first; INDIRIMYAZI and DURUM replace it below.
        if (isAmount(r.field))
            c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        switch (r.field) {
        case VERILISTARIHI:
            // The date column's footer counts the lines, and the quantity and remaining-balance
            // footers sum them.
            c.footer = FooterSummary::Count;
            break;
        case MIKTAR:
        case KALAN:
            c.footer = FooterSummary::Sum;
            break;
        case STOKADI:
            c.kind = CellKind::WrappedText;
            break;
        case INDIRIMYAZI:
            c.kind = CellKind::CenteredLabel;
            c.alignment = Qt::AlignCenter;
            break;
        case DURUM:
            c.kind = CellKind::StatusIcon;
            c.alignment = Qt::AlignCenter;
            // The status column draws its cells from the grid's status icon list.
            c.images = GridIcons::statusList();
            break;
        default:
            break;
        }
        columns.push_back(std::move(c));
    }
    auto *grid = new GridView(options, std::move(columns), parent);
    // Only a pointer is passed, so the caller has to keep the dataset alive at least as long as
    // the grid; Tayrinti_siparis does this by deleting its grid first.
    grid->setDataset(lines);
    return grid;
}

} // namespace dovrek
