/*
 * Builds the order amounts and the order-line tables that the order methods send. orderTotals and
 * orderLines both price a line through lineAmounts, so a line list and an order total agree.
 * linesSql holds the three statements, built once and shared by every later call. orderLines binds
 * the account and key, then writes each row into the columns that OrderLineRecord defines.
 * orderStateText turns a stored state code into its label.
 */
#include "orderlines.h"

#include "appserver/pricing.h"
#include "appserver/storage/db.h"
#include "wire/orderrecords.h"

#include <QDateTime>

#include <array>
#include <string>

namespace dovrek::server {

// Net and tax are already sums of rounded line amounts; their sum is rounded again so the total
// stays on the same money steps.
double OrderTotals::total() const
{
    return roundMoney(net + tax);
}

// Column 0 is the order number, 1 the quantity, 2 the unit price, 3 to 6 the discount rates and 7
// the VAT, as kOrderLineAmountColumns lists them; lineAmounts takes the quantity last. totals[]
// starts an order at zero on its first line, and each addition is rounded, so three lines give the
// rounded sum of their rounded amounts. An empty query yields an empty map.
std::unordered_map<int, OrderTotals> orderTotals(Query &q)
{
    std::unordered_map<int, OrderTotals> totals;
    while (q.next()) {
        const LineAmounts a =
            lineAmounts(q.toDouble(2), {q.toDouble(3), q.toDouble(4), q.toDouble(5), q.toDouble(6)}, q.toDouble(7), q.toDouble(1));
        OrderTotals &t = totals[q.toInt(0)];
        t.net = roundMoney(t.net + a.net);
        t.tax = roundMoney(t.tax + a.tax);
    }
    return totals;
}

// Codes 7, 8 and any other value give an empty label.
QString orderStateText(int durum)
{
    switch (durum) {
    case 1:
        return QStringLiteral("ALINDI");
    case 2:
        return QStringLiteral("GÖRÜLDÜ");
    case 3:
        return QStringLiteral("ONAYLANDI");
    case 4:
        return QStringLiteral("PARÇALI HAZIRLANDI");
    case 5:
        return QStringLiteral("HAZIRLANDI");
    case 6:
        return QStringLiteral("SEVK EDİLDİ");
    case 9:
        return QStringLiteral("İPTAL EDİLDİ");
    default:
        return QString();
    }
}

namespace {

// The statements are function statics built on first use. All share the column list and bind the
// account as ?1, and they differ only in the tail. Order binds ?2 to an order number. Movements
// binds ?2 to a part number, where 0 matches every part. OpenBalances has no ?2 and appends
// kOpenLineSql.
const std::string &linesSql(LineSelection selection)
{
    static const std::string select =
        "SELECT l.satirno, o.siparisno, o.carino, o.tarih, l.stokno, l.barkod, s.uretici_kodu, s.finish_kod, s.oemno, "
        "       l.stokadi, l.miktar, l.birimfiyat, COALESCE(l.ilkfiyat, l.birimfiyat), l.ind1, l.ind2, l.ind3, l.ind4, "
        "       l.kdv, COALESCE(o.verenid, 0), COALESCE(o.teslimno, 0), COALESCE(o.firmano, 0), s.adi, "
        "       COALESCE(k.adi, ''), c.carikod, c.adi, s.oem1, s.oem2, s.oem3, s.oem4, s.diger_adi, s.dpkod, s.pkod, "
        "       COALESCE(m.adi, ''), COALESCE(md.adi, ''), COALESCE(g.adi, ''), s.ozelkod, s.durum, l.teslim_miktari, "
        "       l.iptal_miktari, s.kalan, s.alinan_siparis, s.verilen_siparis, COALESCE(t.adi, ''), COALESCE(gs.adi, '') "
        "FROM siparis_satirlari l "
        "JOIN siparisler o ON o.siparisno = l.siparisno "
        "JOIN cariler c ON c.carino = o.carino "
        "JOIN stoklar s ON s.stokno = l.stokno "
        "LEFT JOIN kullanicilar k ON k.kullanicino = o.verenid "
        "LEFT JOIN markalar m ON m.markano = s.markano "
        "LEFT JOIN modeller md ON md.modelno = s.modelno "
        "LEFT JOIN anagruplar g ON g.grupno = s.anagrupno "
        "LEFT JOIN teslim_sekilleri t ON t.teslimno = o.teslimno "
        "LEFT JOIN gonderim_secenekleri gs ON gs.secenekno = o.secenekno "
        "WHERE o.carino = ?1 AND ";
    static const std::string order = select + "o.siparisno = ?2 ORDER BY l.satirno";
    static const std::string movements =
        select + "(?2 = 0 OR l.stokno = ?2) ORDER BY o.tarih DESC, o.siparisno DESC, l.satirno";
    static const std::string open =
        select + kOpenLineSql + " ORDER BY o.tarih DESC, o.siparisno DESC, l.satirno";
    switch (selection) {
    case LineSelection::Order:
        return order;
    case LineSelection::Movements:
        return movements;
    case LineSelection::OpenBalances:
        break;
    }
    return open;
}

} // namespace

// Columns are made in the order of OrderLineRecord::fields() and addressed by the Field value as
// index, so that enum and fields() must match. Each write below appends one cell per row; a field
// left out would leave its column shorter than rowCount.
std::shared_ptr<TableData> orderLines(Db &db, int carino, LineSelection selection, int key)
{
    using enum OrderLineRecord::Field;
    auto table = std::make_shared<TableData>();
    for (const FieldDef &f : OrderLineRecord::fields())
        table->columns.emplace_back(f);
    auto &c = table->columns;
    const auto text = [&c](OrderLineRecord::Field f, QString v) { c[size_t(f)].appendString(std::move(v)); };
    const auto whole = [&c](OrderLineRecord::Field f, qint64 v) { c[size_t(f)].appendInt(v); };
    const auto number = [&c](OrderLineRecord::Field f, double v) { c[size_t(f)].appendDouble(v); };
    const auto date = [&c](OrderLineRecord::Field f, const QDate &d) {
        // A date that does not parse gives an invalid QDate and a null cell instead of a day
        // number.
        d.isValid() ? c[size_t(f)].appendInt(d.toJulianDay()) : c[size_t(f)].appendNull();
    };

    auto q = db.query(linesSql(selection));
    // The open statement has only ?1, so it gets the account alone; the other two take the key as
    // ?2.
    if (selection == LineSelection::OpenBalances)
        q.args(carino);
    else
        q.args(carino, key);
    while (q.next()) {
        // tarih is ISO text; VERILISTARIHI and TARIH both take its date, and SAAT takes its time.
        const QDateTime placed = QDateTime::fromString(q.toString(3), Qt::ISODate);
        const double quantity = q.toDouble(10), unit = q.toDouble(11), vat = q.toDouble(17);
        const std::array<double, 4> rates{q.toDouble(13), q.toDouble(14), q.toDouble(15), q.toDouble(16)};
        const LineAmounts a = lineAmounts(unit, rates, vat, quantity);
        const double delivered = q.toDouble(37), cancelled = q.toDouble(38);
        const int line = q.toInt(0), order = q.toInt(1), placedBy = q.toInt(18);

        date(VERILISTARIHI, placed.date());
        whole(SIRANO, line);
        whole(SIPARISNO, order);
        whole(CARINO, q.toInt(2));
        date(TARIH, placed.date());
        whole(AKTAR, 0);
        whole(STOKNO, q.toInt(4));
        text(BARKOD, q.toString(5));
        text(URETICIKODU, q.toString(6));
        text(FINISHKOD, q.toString(7));
        text(OEMNO, q.toString(8));
        text(STOKADI, q.toString(9));
        number(MIKTAR, quantity);
        number(BIRIMFIYAT, unit);
        number(ILKFIYAT, q.toDouble(12));
        number(TUTAR, a.gross);
        text(INDIRIMYAZI, discountText(rates));
        // INDIRIMORANI1 to 4 are consecutive Field values, as are OEM1 to OEM4, which read query
        // columns 25 to 28.
        for (int r = 0; r < 4; ++r)
            number(OrderLineRecord::Field(INDIRIMORANI1 + r), rates[size_t(r)]);
        number(INDIRIMTUTAR, a.discount);
        number(NETBIRIMFIYAT, a.netUnit);
        number(KDV, vat);
        number(VERGITUTARI, a.tax);
        number(NETTUTAR, a.net);
        // Lines are in lira only, so the currency is TL at rate 1.
        text(KUR, QStringLiteral("TL"));
        number(KURTL, 1.0);
        whole(VERENIDNO, placedBy);
        text(SAAT, placed.time().toString(QStringLiteral("HH:mm")));
        whole(TESLIMID, q.toInt(19));
        whole(KARGOID, q.toInt(20));
        text(ACIKLAMA, q.toString(21));
        whole(IDNO, order);
        whole(VERENSIRANO, placedBy);
        text(VEREN, q.toString(22));
        text(CARIKOD, q.toString(23));
        text(CARIADI, q.toString(24));
        for (int o = 0; o < 4; ++o)
            text(OrderLineRecord::Field(OEM1 + o), q.toString(25 + o));
        whole(STOK_STOKNO, q.toInt(4));
        text(DIGERADI, q.toString(29));
        text(DPKOD, q.toString(30));
        text(PKOD, q.toString(31));
        text(MARKA, q.toString(32));
        text(MODEL, q.toString(33));
        text(ANAGRUP, q.toString(34));
        text(OZELKOD, q.toString(35));
        whole(DURUM, q.toInt(36));
        number(TESLIMEDILEN, delivered);
        // The remainder floors at zero: ordered 10, delivered 7 and cancelled 5 gives -2, which is
        // sent as 0.
        number(KALAN, std::max(0.0, quantity - delivered - cancelled));
        whole(STOKHAR_NO, line);
        number(ELDEKI, q.toDouble(39));
        number(ALINANSIPARIS, q.toDouble(40));
        number(VERILENSIPARIS, q.toDouble(41));
        text(TESLIM, q.toString(42));
        text(KARGO, q.toString(43));
        ++table->rowCount;
    }
    return table;
}

} // namespace dovrek::server
