/*
 * Builds everything the stock grid needs: the search-text normaliser, the grid options, the column
 * list, the text and painter of the combined price cell, and the width rule. The combined column's
 * paint hook uses fiyatBilgisiCiz and its text hook uses fiyatBilgisiMetni, so the drawn cell and
 * its text come from the same lines. StokGridDuzenle runs on a grid already built from these
 * columns and switches between two layouts. The wide layout uses separate price columns and
 * weighted widths. The narrow layout gives the combined cell a fixed width first and shares the
 * rest by weight.
 */
#include "client/stock/stockgrid.h"

#include "data/money.h"
#include "widgets/grid/gridicons.h"
#include "widgets/grid/gridwidths.h"
#include "wire/stockrecord.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace dovrek {

// Each character is checked against the twelve pairs and replaced by its first match; any other
// character stays as it is. For example, "çiçek" becomes "cicek" and then "CICEK".
QString aramaHarfleri(const QString &text)
{
    // The dotless "ı" maps straight to upper-case "I", so after toUpper both "ı" and a typed "i"
    // end as "I".
    static const std::pair<char16_t, char16_t> harfler[] = {
        {u'ğ', u'g'}, {u'ü', u'u'}, {u'ş', u's'}, {u'ö', u'o'}, {u'ç', u'c'}, {u'Ğ', u'G'},
        {u'Ü', u'U'}, {u'Ş', u'S'}, {u'İ', u'I'}, {u'Ö', u'O'}, {u'Ç', u'C'}, {u'ı', u'I'},
    };
    QString out = text;
    for (QChar &c : out) {
        for (const auto &[turkce, latin] : harfler)
            if (c == QChar(turkce)) {
                c = QChar(latin);
                // One substitution per character is enough, because no replacement letter appears
                // on the left of the table.
                break;
            }
    }
    // Upper-cased without the locale: a typed "i" reaches the server as "I", never "İ".
    return out.toUpper();
}

QString fiyatBilgisiMetni(const GridRow &row, const QLocale &locale)
{
    // Reads a field as a number and treats null as 0.0, so a row without a campaign price gives 0
    // and the check below drops that line.
    const auto deger = [&row](const char *alan) {
        const QString f = QString::fromLatin1(alan);
        return row.isNull(f) ? 0.0 : row.asFloat(f);
    };
    // Each line is a caption, the amount in kMoneyFormat for the given locale, then "\r\n". The
    // painter's chop(1) relies on that ending.
    const auto satir = [&locale](const char *baslik, double v) -> QString {
        return QString::fromUtf8(baslik) + formatFloat(kMoneyFormat, v, locale) + QStringLiteral("\r\n");
    };
    QString s = satir("Liste Fiyatı: ", deger("LISTEFIYAT1"));
    // The campaign line appears only for a price above zero. Zero, negative and null values leave
    // three lines instead of four.
    if (const double kampanya = deger("KAMPFIYAT"); kampanya > 0)
        s += satir("Kampanyalı Fiyat: ", kampanya);
    s += satir("NetFiyat: ", deger("NETFIYAT"));
    s += satir("KDV li Fiyat: ", deger("KDVDAHIL"));
    return s;
}

void fiyatBilgisiCiz(QPainter &p, const GridCellContext &ctx)
{
    // The background is filled first so the text sits on the row's normal or selection colour.
    p.fillRect(ctx.rect, ctx.background());
    // Qt breaks lines at "\n" alone; the last line break would add an empty line below the text.
    QString metin = fiyatBilgisiMetni(ctx.row);
    metin.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Removes the "\n" left at the end after the replacement. The text always has at least three
    // lines, so only that break is lost.
    metin.chop(1);
    p.setPen(ctx.selected ? ctx.style->selectionText : ctx.style->text);
    // The 10 px inset on each side is the 2 * 10 that StokGridDuzenle adds when it sizes this
    // column from its longest line.
    p.drawText(ctx.rect.adjusted(10, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, metin);
}

GridOptions stokGridAyarlari()
{
    // The footer row is switched on so the Count summary on OEM1 has a place to show.
    GridOptions o{.gridName = QStringLiteral("cxGrid1"), .viewName = QStringLiteral("cxGrid1DBTableView1"), .footer = true};
    // Starts with the wide layout's row heights; StokGridDuzenle switches them for narrow windows.
    o.style.rowHeight = kGenisSatir;
    o.compactRowHeight = kGenisSatirKompakt;
    o.style.headerHeight = 40;
    return o;
}

std::vector<GridColumn> stokKolonlari()
{
    using enum StockRecord::Field;
    const auto wrapped = CellKind::WrappedText;
    const auto centre = Qt::AlignCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // A text column offered in the chooser. Its kind defaults to wrapped text unless a caller
    // passes another kind, as the price columns do.
    const auto yazi = [](StockRecord::Field alan, const char *baslik, bool gorunur, int agirlik, int genislik,
                          CellKind tur = CellKind::WrappedText) {
        return GridColumn{.field = StockRecord::name(alan), .caption = QString::fromUtf8(baslik), .visible = gorunur,
            .weight = agirlik, .width = genislik, .kind = tur};
    };
    // Never offered in the column chooser; the user types may make some of them theirs.
    const auto gizli = [](StockRecord::Field alan, int agirlik, int genislik = 60) {
        // Hidden, without a caption and kept out of the chooser. The width is 60 px when the
        // caller gives none.
        return GridColumn{.field = StockRecord::name(alan), .visible = false, .customizable = false,
            .weight = agirlik, .width = genislik};
    };
    // Image columns: weight 1, 50 px, centred, and left out of incremental search because their
    // cells hold pictures.
    const auto ikon = [&centre](StockRecord::Field alan, const char *baslik, std::vector<QPixmap> resimler,
                          CellKind tur) {
        return GridColumn{.field = StockRecord::name(alan), .caption = QString::fromUtf8(baslik), .weight = 1,
            .width = 50, .alignment = centre, .kind = tur, .images = std::move(resimler), .incrementalSearch = false};
    };

    std::vector<GridColumn> k;
    k.push_back(ikon(DURUM, "Durum", GridIcons::statusList(), CellKind::StatusIcon));
    // Uses the same status icon list as Durum but starts hidden and is kept out of the chooser.
    GridColumn depo2 = ikon(Depo2, "", GridIcons::statusList(), CellKind::StatusIcon);
    depo2.visible = false;
    depo2.customizable = false;
    k.push_back(depo2);
    k.push_back(yazi(OEM1, "Oem1", false, 2, 100));
    k.back().footer = FooterSummary::Count; // seen when the user shows the column
    k.push_back(yazi(OEM2, "Oem2", false, 2, 100));
    k.push_back(yazi(OEM3, "Oem3", false, 2, 100));
    k.push_back(yazi(BARKOD, "OemNo", true, 2, 120));
    k.push_back(yazi(URETICIKODU, "Üretici Kod", true, 2, 120));
    k.push_back(yazi(FINISHKOD, "Kod", false, 2, 100));
    k.push_back(yazi(ADI, "Açıklama", true, 4, 250));
    k.push_back(yazi(OEM4, "Oem4", false, 2, 100));
    k.push_back(gizli(STOK_STOKNO, 1));
    k.push_back(ikon(RESIM, "Resim", {GridIcons::picture()}, CellKind::PictureFlag));
    k.push_back(gizli(BARKOD_BARKODNO, 1));
    k.push_back(yazi(DIGERADI, "Diğer Adı", false, 3, 150));
    k.push_back(gizli(DPKOD, 2));
    k.push_back(yazi(OEMNO, "Oem No", false, 2, 100));
    k.push_back(yazi(BIRIM, "Birim", false, 1, 60));
    k.push_back(yazi(MARKA, "Marka", true, 2, 100));
    k.push_back(yazi(MODEL, "Model", true, 2, 100));
    k.push_back(yazi(ANAGRUP, "Ana Grup", false, 2, 100));
    k.push_back(yazi(OZELKOD, "Özel Kod", false, 2, 100));
    k.push_back(gizli(KALAN, 1));
    k.back().alignment = right;
    k.push_back(gizli(PKOD, 1));
    GridColumn kdv = yazi(KDV, "", false, 1, 50, CellKind::Text);
    kdv.alignment = right;
    k.push_back(kdv);
    k.push_back(gizli(ALINANSIPARIS, 1));
    k.back().alignment = right;
    k.push_back(gizli(VERILENSIPARIS, 1));
    k.back().alignment = right;
    // Two right-aligned plain-text price columns, hidden at first. In the wide layout
    // StokGridDuzenle shows or hides them by their field names.
    for (const auto &[alan, baslik] : {std::pair{LISTEFIYAT1, "Liste Fiyatı"}, std::pair{KAMPFIYAT, "Kampanyalı Fiyat"}}) {
        k.push_back(yazi(alan, baslik, false, 2, 100, CellKind::Text));
        k.back().alignment = right;
    }
    // Shares the caption of LISTEFIYAT1 but is wrapped text, and StokGridDuzenle never switches
    // it.
    k.push_back(yazi(FIYAT, "Liste Fiyatı", false, 2, 100, wrapped));
    k.back().alignment = right;
    k.push_back(ikon(Y, "Yeni", {GridIcons::newItem()}, CellKind::PictureFlag));
    k.push_back(ikon(K, "Kampanyalı", {GridIcons::campaign()}, CellKind::PictureFlag));
    k.push_back(yazi(INDIRIMYAZI, "İndirim Oran", true, 2, 100, CellKind::CenteredLabel));
    k.back().alignment = centre;
    // NETFIYAT starts hidden with weight 2 and KDVDAHIL visible with weight 3; both are wrapped,
    // right-aligned and 100 px.
    for (const auto &[alan, baslik, gorunur, agirlik] :
        {std::tuple{NETFIYAT, "Net Fiyatı", false, 2}, std::tuple{KDVDAHIL, "KDV Dahil Fiyat", true, 3}}) {
        k.push_back(yazi(alan, baslik, gorunur, agirlik, 100, wrapped));
        k.back().alignment = right;
    }
    // Has no field, so its cells come from the row through the paint and text hooks, and
    // filtering, sorting and incremental search are off. Its text is the painted lines trimmed,
    // which drops the trailing "\r\n".
    k.push_back(GridColumn{.caption = QStringLiteral("Fiyat Bilgisi"),
        .objectName = QStringLiteral("cxGrid1DBTableView1FiyatBilgisi"), .weight = 2, .width = 150,
        .alignment = right, .kind = CellKind::OwnerDrawn, .paint = fiyatBilgisiCiz,
        .text = [](const GridRow &r) { return fiyatBilgisiMetni(r).trimmed(); }, .incrementalSearch = false,
        .filterable = false, .sortable = false});
    return k;
}

void StokGridDuzenle(GridView &grid, int pencereGenisligi, bool kampanyaFiyati)
{
    const auto goster = [&grid](const char *ad, bool gorunur) {
        if (GridViewColumn *c = grid.column(QString::fromLatin1(ad)))
            c->setVisible(gorunur);
    };
    const auto genislik = [&grid](const char *ad, int w) {
        if (GridViewColumn *c = grid.column(QString::fromLatin1(ad)))
            c->setWidth(w);
    };
    // The test is strict: a window exactly kGenisEkran wide gets the wide layout.
    const bool dar = pencereGenisligi < kGenisEkran;
    // Every change below sits between beginUpdate and endUpdate. No path returns early, so the
    // pair always matches.
    grid.beginUpdate();
    if (dar) {
        // In the narrow layout all four separate price columns go and the combined cell shows
        // their values as lines.
        for (const char *ad : {"KDVDAHIL", "NETFIYAT", "KAMPFIYAT", "LISTEFIYAT1"})
            goster(ad, false);
        goster("FiyatBilgisi", true);
    } else {
        goster("NETFIYAT", true);
        // In the wide layout the campaign column follows kampanyaFiyati, so a user type without
        // campaign prices keeps it hidden.
        goster("KAMPFIYAT", kampanyaFiyati);
        goster("LISTEFIYAT1", true);
        goster("FiyatBilgisi", false);
    }
    if (!dar) {
        grid.applyWeightedWidths();
    } else {
        // The combined cell is what the narrow layout is for: it gets its width first (150 px, or
        // what its longest line needs in the grid's font) and the other columns share the rest by
        // weight, so the prices never end up behind the horizontal scroll bar.
        const int fiyat = grid.columnIndex(QStringLiteral("FiyatBilgisi"));
        const QFontMetrics fm(grid.gridStyle().cellFont);
        // Example: a longest line of 180 px gives 180 + 20 + 2 = 202, which beats 150. A 120 px
        // line gives 142, so the minimum of 150 wins.
        const int fiyatGenisligi = std::max(kFiyatBilgisiGenisligi, fm.horizontalAdvance(kEnUzunFiyatSatiri) + 2 * 10 + 2);
        std::vector<int> agirliklar;
        std::vector<bool> gorunurler;
        for (int c = 0; c < grid.columnCount(); ++c) {
            agirliklar.push_back(grid.column(c)->weight());
            // The combined cell is left out of the weighted share, as are hidden columns, because
            // it already has its width.
            gorunurler.push_back(c != fiyat && grid.isColumnVisible(c));
        }
        // The share is the grid's width minus the fixed cell. If weightedWidths returns nothing,
        // the columns keep their widths; a column with an empty entry is left untouched.
        if (const auto genislikler = weightedWidths(grid.width() - fiyatGenisligi, agirliklar, gorunurler))
            for (int c = 0; c < grid.columnCount(); ++c)
                if ((*genislikler)[size_t(c)])
                    grid.setColumnWidth(c, *(*genislikler)[size_t(c)]);
        // The OEM columns then get a fixed 80 px whatever their weighted share was, whether or not
        // they are shown.
        for (const char *ad : {"OEM1", "OEM2", "OEM3"})
            genislik(ad, 80);
        // Set after the weighted pass, so that pass never decides this column's width.
        grid.setColumnWidth(fiyat, fiyatGenisligi);
    }
    // Narrow rows (kDarSatir, 100) are twice as high as wide ones (kGenisSatir, 50) to fit the
    // combined cell's lines.
    grid.setCompactRowHeight(dar ? kDarSatirKompakt : kGenisSatirKompakt);
    grid.setRowHeight(dar ? kDarSatir : kGenisSatir);
    grid.endUpdate();
}

} // namespace dovrek
