/*
 * Registers the account statement methods and their handlers. Each table handler declares the wire
 * columns, runs one parameterized query whose select list has one column per field in the same
 * order, fills a TableBuilder from it and returns the table as a single wire value. Handlers that
 * take a movement number (hareketno) rather than an account are registered with a query that maps
 * that number to its owning carino. SanalposSiranoVer and SAnalPosPdfVer return plain values
 * instead of a table.
 */
#include "methods.h"

#include "appserver/documents/receipt.h"
#include "appserver/service.h"
#include "appserver/storage/ledger.h"
#include "appserver/tablebuilder.h"

#include <string>

namespace dovrek::server {

namespace {

// The movement kinds as the client classifies them: exactly "Tahsilat" or "Tediye" opens the
// collection, a name holding "Fatura" the invoice.
constexpr const char *kKindName = "CASE h.tur WHEN 'DEVİR' THEN 'Devir' WHEN 'FATURA' THEN 'Satış Faturası' "
                                  "WHEN 'İADE' THEN 'İade Faturası' WHEN 'TAHSİLAT' THEN 'Tahsilat' "
                                  "WHEN 'TEDİYE' THEN 'Tediye' ELSE h.tur END";

// Turns UTF-8 names into FieldDefs, keeping the given order, which is the order the select lists
// below follow.
std::vector<FieldDef> fieldList(std::initializer_list<std::pair<const char *, FieldType>> fields)
{
    std::vector<FieldDef> out;
    for (const auto &[name, type] : fields)
        out.push_back({QString::fromUtf8(name), type});
    return out;
}

// CariEkstreVer(carino): the account's movements in date order. BAKIYE and D are columns for the
// client to write; an amount of 0 travels as an empty cell.
std::vector<WireValue> cariEkstreVer(MethodCall &call)
{
    using T = FieldType;
    // Eleven fields against eleven selected columns; BAKIYE and D are filled by the constants 0.0
    // and '' in the query.
    TableBuilder table(fieldList({{"CARINO", T::Int32}, {"TARIH", T::Date}, {"TURADI", T::String}, {"EVRAK", T::String},
        {"BORC", T::Double}, {"ALACAK", T::Double}, {"KUR", T::String}, {"BAKIYE", T::Double}, {"D", T::String},
        {"IDNO", T::Int32}, {"ACIKLAMA", T::String}}));
    // Static because kKindName is concatenated in, so the text is built only on the first call.
    // Ordering by tarih and then hareketno keeps movements of the same day in a fixed order.
    static const std::string sql = std::string("SELECT h.carino, h.tarih, ") + kKindName
        + ", h.belgeno, NULLIF(h.borc, 0), NULLIF(h.alacak, 0), 'TL', 0.0, '', h.hareketno, h.aciklama "
          "FROM cari_hareketler h WHERE h.carino = ? ORDER BY h.tarih, h.hareketno";
    auto q = call.db.query(sql);
    q.args(call.account());
    table.fromQuery(q);
    return {table.wire()};
}

// FaturaGetir(carino, idnosu): the lines of the invoice behind a movement of the account.
std::vector<WireValue> faturaGetir(MethodCall &call)
{
    using T = FieldType;
    TableBuilder table(fieldList({{"OEMNO", T::String}, {"STOKADI", T::String}, {"FINISHKOD", T::String},
        {"MARKA", T::String}, {"MODEL", T::String}, {"ANAGRUP", T::String}, {"BIRIM", T::String},
        {"STOKHAR_MIKTAR", T::Double}, {"STOKHAR_TLBIRIMFIYATI", T::Double}, {"STOKHAR_TLTUTAR", T::Double},
        {"STOKHAR_INDIRIM1", T::Double}, {"STOKHAR_INDIRIM2", T::Double}, {"STOKHAR_INDIRIM3", T::Double},
        {"STOKHAR_INDIRIM4", T::Double}, {"KDV", T::Double}, {"STOKHAR_TOPLAMINDIRIM", T::Double},
        {"STOKHAR_TOPLAMMASRAF", T::Double}, {"STOKHAR_NETTLBIRIMFIYATI", T::Double}, {"STOKHAR_NETTLTUTAR", T::Double},
        {"OZELKOD", T::String}, {"BARKOD", T::String}, {"STOKHAR_HAREKETTARIHI", T::Date},
        {"STOKHAR_HAREKETTIPI2", T::String}, {"EVRAKNO", T::String}, {"STOKHAR_TLVERGI", T::Double},
        {"STOKHAR_VADE", T::Int32}, {"SATICIADI", T::String}, {"STOKHAR_CARINO", T::Int32}, {"KUR_KURSIMGE", T::String},
        {"IDNO", T::Int32}}));
    // Derived columns, for example miktar 3, birimfiyat 10.50, tutar 28.35 and kdv 20: gross
    // ROUND(31.5, 2) = 31.50; total discount 31.50 - 28.35 = 3.15; net unit 28.35 / 3 = 9.45; VAT
    // ROUND(28.35 * 20 / 100, 2) = 5.67. Vade is the whole number of days from invoice date to due
    // date. The LEFT JOINs keep lines whose stock, make, model, group or seller row is missing;
    // the inner joins need the movement to have an invoice.
    static const std::string sql = std::string(
        "SELECT s.oemno, l.stokadi, s.finish_kod, m.adi, mo.adi, g.adi, COALESCE(s.birim, 'ADET'), "
        "       l.miktar, l.birimfiyat, ROUND(l.miktar * l.birimfiyat, 2), l.ind1, l.ind2, l.ind3, l.ind4, l.kdv, "
        "       ROUND(l.miktar * l.birimfiyat, 2) - l.tutar, 0.0, ROUND(l.tutar / l.miktar, 4), l.tutar, "
        "       s.ozelkod, l.barkod, f.tarih, ") + kKindName + ", f.belgeno, ROUND(l.tutar * l.kdv / 100.0, 2), "
        "       CAST(julianday(f.vade) - julianday(f.tarih) AS INTEGER), sa.adi, h.carino, 'TL', l.satirno "
        "FROM cari_hareketler h JOIN faturalar f ON f.faturano = h.faturano "
        "JOIN fatura_satirlari l ON l.faturano = f.faturano "
        "LEFT JOIN stoklar s ON s.stokno = l.stokno LEFT JOIN markalar m ON m.markano = s.markano "
        "LEFT JOIN modeller mo ON mo.modelno = s.modelno LEFT JOIN anagruplar g ON g.grupno = s.anagrupno "
        "JOIN cariler c ON c.carino = h.carino LEFT JOIN saticilar sa ON sa.saticino = c.saticino "
        "WHERE h.hareketno = ? AND h.carino = ? ORDER BY l.satirno";
    auto q = call.db.query(sql);
    // Argument 1 is the movement and the account fills the second placeholder, so a movement of
    // another account yields no rows.
    q.args(call.int32(1), call.account());
    table.fromQuery(q);
    return {table.wire()};
}

// FaturaAltGetir(idnosu): the totals of the invoice behind a movement, one row.
std::vector<WireValue> faturaAltGetir(MethodCall &call)
{
    using T = FieldType;
    TableBuilder table(fieldList({{"TOPLAM", T::Double}, {"TOPLAMINDIRIM", T::Double}, {"MATRAH", T::Double},
        {"KDVTUTAR", T::Double}, {"KDVDAHIL", T::Double}}));
    // MATRAH is the total less its discount, e.g. 100 - 15.5 = 84.50; not cached in a static,
    // since no concatenation is needed.
    auto q = call.db.query("SELECT f.tutar, f.indirim, ROUND(f.tutar - f.indirim, 2), f.kdv_tutari, f.genel_toplam "
                           "FROM cari_hareketler h JOIN faturalar f ON f.faturano = h.faturano WHERE h.hareketno = ?");
    // The SQL has no account filter; the registration below ties argument 0 to its account through
    // kMovementAccount.
    q.args(call.int32(0));
    table.fromQuery(q);
    return {table.wire()};
}

// Tahsilat(idnosu): the collection (or payment to the dealer) behind a movement, one row.
std::vector<WireValue> tahsilat(MethodCall &call)
{
    using T = FieldType;
    TableBuilder table(fieldList({{"Tarih", T::Date}, {"Türü", T::String}, {"Cins", T::String}, {"EvrakNo", T::String},
        {"Vade", T::Date}, {"Tutar", T::Double}, {"Kur", T::String}, {"KurTL", T::Double}, {"Açıklama", T::String},
        {"Döviz Tutar", T::Double}, {"Ref", T::String}, {"Saat", T::String}}));
    // Türü carries the movement's kind label through kKindName, while Cins is the collection's raw
    // tur. The LEFT JOIN gives collections without a card receipt one row with empty Ref and Saat.
    // Saat takes characters 12 to 16 of islem_zamani, e.g. the "HH:MM" of "YYYY-MM-DD HH:MM:SS".
    static const std::string sql = std::string("SELECT t.tarih, ") + kKindName
        + ", t.tur, t.belgeno, h.vade, t.tutar, 'TL', 1.0, t.aciklama, 0.0, COALESCE(d.onay_kodu, ''), "
          "       COALESCE(substr(d.islem_zamani, 12, 5), '') "
          "FROM cari_hareketler h JOIN tahsilatlar t ON t.tahsilatno = h.tahsilatno "
          "LEFT JOIN sanalpos_dekontlari d ON d.tahsilatno = t.tahsilatno WHERE h.hareketno = ?";
    auto q = call.db.query(sql);
    q.args(call.int32(0));
    table.fromQuery(q);
    return {table.wire()};
}

// SanalposSiranoVer(idnosu): the card receipt's number of a movement's collection; 0 without one.
std::vector<WireValue> sanalposSiranoVer(MethodCall &call)
{
    auto q = call.db.query("SELECT d.sanalposno FROM cari_hareketler h "
                           "JOIN sanalpos_dekontlari d ON d.tahsilatno = h.tahsilatno WHERE h.hareketno = ?");
    q.args(call.int32(0));
    // Only the first row is read; a movement without a card receipt gives no row and so 0.
    return {WireValue::int32(q.next() ? q.toInt(0) : 0)};
}

// SAnalPosPdfVer(sirano, out boy): the receipt rendered as PDF, and its length.
std::vector<WireValue> sanalPosPdfVer(MethodCall &call)
{
    QByteArray pdf;
    try {
        // Only std::runtime_error is caught here: it is logged with the receipt number and
        // replaced by a fixed message for the client, and other exception types pass on unchanged.
        pdf = renderCardReceipt(call.db, call.int32(0));
    } catch (const std::runtime_error &e) {
        qWarning("dovrek-appserver: receipt %d not rendered: %s", call.int32(0), e.what());
        throw MethodError(QStringLiteral("Dekont oluşturulamadı, lütfen daha sonra tekrar deneyiniz."));
    }
    // The length first and the PDF second, matching the method's two out values.
    return {WireValue::int64(pdf.size()), WireValue::stream(pdf)};
}

// CariDurumVer(carino): the account's balance as text ("12.345,67"), never empty.
std::vector<WireValue> cariDurumVer(MethodCall &call)
{
    return {WireValue::string(kurusText(accountBalance(call.db, call.account())))};
}

// Shared by the three registrations whose argument 0 is a movement number.
constexpr const char *kMovementAccount = "SELECT carino FROM cari_hareketler WHERE hareketno = ?";

} // namespace

// The names are what clients call, matched as written, including the casing of SAnalPosPdfVer.
void addStatementMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("CariEkstreVer"), Access::accountArgument(0), cariEkstreVer);
    registry.add(QStringLiteral("FaturaGetir"), Access::accountArgument(0), faturaGetir);
    registry.add(QStringLiteral("FaturaAltGetir"), Access::accountOfRow(0, kMovementAccount), faturaAltGetir);
    registry.add(QStringLiteral("Tahsilat"), Access::accountOfRow(0, kMovementAccount), tahsilat);
    registry.add(QStringLiteral("SanalposSiranoVer"), Access::accountOfRow(0, kMovementAccount), sanalposSiranoVer);
    // Here argument 0 is a card receipt number, so its account is found through the receipt's
    // collection.
    registry.add(QStringLiteral("SAnalPosPdfVer"),
        Access::accountOfRow(0, "SELECT t.carino FROM sanalpos_dekontlari d JOIN tahsilatlar t ON t.tahsilatno = d.tahsilatno "
                                "WHERE d.sanalposno = ?"),
        sanalPosPdfVer);
    registry.add(QStringLiteral("CariDurumVer"), Access::accountArgument(0), cariDurumVer);
}

} // namespace dovrek::server
