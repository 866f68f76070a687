/*
 * Declares the basket grid's columns and builds the grid over the basket dataset. Each column is
 * made from a field name, caption, Shown value, width weight and base width. Some columns are then
 * adjusted for cell kind, alignment, footer summary or icons. makeBasketGrid sets the row and
 * header sizes and row colours, passes the columns in their view order to GridView, and binds the
 * dataset afterwards.
 */
#include "client/basket/basketgrid.h"

#include "widgets/grid/gridicons.h"
#include "widgets/grid/gridview.h"

namespace dovrek {

namespace {

// The base width defaults to 84 unless a column gives its own.
GridColumn column(const char *field, const char *caption, Shown shown, int weight, int width = 84)
{
    return gridColumn(field, caption, shown, weight, width);
}

// Numeric columns differ from the others only in their right alignment.
GridColumn number(GridColumn c) { return rightAligned(std::move(c)); }

} // namespace

GridView *makeBasketGrid(Dataset *sepet, QWidget *parent)
{
    GridOptions options{.gridName = QStringLiteral("cxGrid2"), .viewName = QStringLiteral("cxGridDBTableView1"),
        .footer = true};
    options.style.rowHeight = 40;
    // A row height of 40 with a compact height of 20 lets the compact view show twice as many
    // lines in the same height.
    options.compactRowHeight = 20; // half the normal rows: twice as many of them
    options.rememberColumns = false; // the store keeps only the compact rows
    options.style.headerHeight = 40;
    options.style.evenRow = Qt::white;
    options.style.oddRow = QColor(239, 239, 239);

    using S = Shown;
    // The tick column's caption must stay equal to kSecCaption. The basket page recognises the
    // tick column by that caption, and a mismatch would make a double click open the change dialog
    // instead of ticking.
    GridColumn sec = column("SEC", "Seç", S::Yes, 1, 74);
    sec.customizable = false;
    // Shown as a check box and excluded from incremental search and from user customisation.
    sec.kind = CellKind::CheckBox;
    sec.alignment = Qt::AlignCenter;
    sec.incrementalSearch = false;

    GridColumn tarih = column("VERILISTARIHI", "Sipariş Tarihi", S::Yes, 1);
    // The footer counts the lines under the order date; the quantity and net amount columns below
    // are summed.
    tarih.footer = FooterSummary::Count;

    GridColumn miktar = number(column("MIKTAR", "Miktar", S::Yes, 1));
    miktar.footer = FooterSummary::Sum;
    GridColumn netTutar = number(column("NETTUTAR", "Net Tutar", S::Yes, 1));
    netTutar.footer = FooterSummary::Sum;

    GridColumn indirimYazi = column("INDIRIMYAZI", "İndirim Oran", S::Yes, 2);
    indirimYazi.kind = CellKind::CenteredLabel;
    indirimYazi.alignment = Qt::AlignCenter;

    // The description has the largest base width and weight and wraps its text, so long stock
    // names stay readable.
    GridColumn stokAdi = column("STOKADI", "Stok Açıklama", S::Yes, 3, 291);
    stokAdi.kind = CellKind::WrappedText;

    GridColumn durum = column("DURUM", "Durum", S::Yes, 1, 74);
    durum.kind = CellKind::StatusIcon;
    durum.alignment = Qt::AlignCenter;
    // The availability value is drawn with the grid's status icons.
    durum.images = GridIcons::statusList();

    GridColumn oran4 = number(column("INDIRIMORANI4", nullptr, S::Offered, 0));
    // This column has no caption, and its header text is aligned left while the cells, being
    // numeric, stay right-aligned.
    oran4.headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;

    // The order of this vector is the order of the columns in the view, with the tick first and
    // the availability icon near the end.
    std::vector<GridColumn> columns{
        sec,
        tarih,
        column("SIRANO", nullptr, S::Never, 0),
        column("SIPARISNO", "Sipariş No", S::Offered, 0),
        column("CARINO", nullptr, S::Never, 0),
        column("TARIH", "Tarih", S::Offered, 1),
        column("AKTAR", nullptr, S::Never, 0),
        column("STOKNO", nullptr, S::Never, 0),
        column("BARKOD", "Barkod", S::Yes, 2, 196),
        column("URETICIKODU", "Üretici Kodu", S::Yes, 1, 218),
        column("FINISHKOD", "Kod", S::Offered, 2),
        column("OEMNO", "OEMNo", S::Offered, 2),
        stokAdi,
        miktar,
        number(column("BIRIMFIYAT", "Birim Fiyat", S::Yes, 1)),
        number(column("TUTAR", "Tutar", S::Offered, 1)),
        indirimYazi,
        number(column("INDIRIMORANI1", "İndirim Oranı %", S::Never, 1)),
        number(column("INDIRIMORANI2", nullptr, S::Never, 1)),
        number(column("INDIRIMORANI3", nullptr, S::Never, 1)),
        number(column("INDIRIMTUTAR", "İndirim Tutar", S::Never, 1)),
        number(column("NETBIRIMFIYAT", "Net Fiyat", S::Yes, 1)),
        number(column("KDV", nullptr, S::Offered, 1)),
        number(column("VERGITUTARI", "Vergi Tutarı", S::Offered, 1)),
        netTutar,
        column("KUR", "Kur", S::Offered, 1, 44),
        number(column("KURTL", nullptr, S::Never, 1)),
        column("VERENIDNO", nullptr, S::Never, 1),
        column("SAAT", "Saat", S::Offered, 1),
        column("TESLIMID", nullptr, S::Never, 1),
        column("KARGOID", nullptr, S::Never, 1),
        column("ACIKLAMA", "Açıklama", S::Offered, 1),
        column("IDNO", nullptr, S::Never, 1),
        column("VERENSIRANO", nullptr, S::Never, 1),
        column("VEREN", "Veren", S::Yes, 1, 133),
        column("CARIKOD", "Cari Kod", S::Never, 1),
        column("CARIADI", "Cari Adı", S::Never, 1),
        column("OEM1", nullptr, S::Offered, 1),
        column("OEM2", nullptr, S::Offered, 1),
        column("OEM3", nullptr, S::Offered, 1),
        column("OEM4", nullptr, S::Offered, 1),
        column("STOK_STOKNO", nullptr, S::Never, 1),
        column("DIGERADI", nullptr, S::Offered, 1),
        column("DPKOD", nullptr, S::Offered, 1),
        column("MARKA", "Marka", S::Offered, 1),
        column("MODEL", "Model", S::Offered, 1),
        column("ANAGRUP", "Ana Grup", S::Offered, 1),
        column("OZELKOD", "Özel Kod", S::Offered, 1),
        column("PKOD", nullptr, S::Offered, 1),
        durum,
        number(column("KALAN", "Kalan", S::Never, 1)),
        oran4,
    };
    auto *grid = new GridView(options, std::move(columns), parent);
    // The dataset is bound only after the grid exists with all its columns.
    grid->setDataset(sepet);
    return grid;
}

} // namespace dovrek
