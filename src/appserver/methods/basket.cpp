#include "methods.h"

#include "appserver/pricing.h"
#include "appserver/service.h"
#include "appserver/tablebuilder.h"
#include "basketadd.h"
#include "basketrules.h"
#include "stockrecords.h"

#include <QDateTime>

#include <string>

namespace dovrek::server {

namespace {

// SepetEkle2(bilgim, carino, stokno, barkod, stokadi, miktar, kdv, fiyat, ind1, verenid, k, ind2, ind3, ind4):
// 1 when the part is in the account's basket. The line is priced by the server for the account
// (prices sent by a client are not taken on trust); a part already in the basket gets the
// quantity added to its line. 0, with nothing changed, for an unknown or inactive part, or when
// the quantity or the resulting line is not a whole 1 to 10,000.
std::vector<WireValue> sepetEkle2(MethodCall &call)
{
    const int carino = call.account();
    const double quantity = call.dbl(5);
    if (!isLineQuantity(quantity))
        return {WireValue::int32(0)};

    Transaction t(call.db);
    const auto pricing = AccountPricing::load(call.db, carino, call.caller().type);
    const auto part = stockRecords(call.db, pricing, {call.int32(2)});
    if (part->rowCount != 1 || !addToBasket(call.db, carino, *part, 0, quantity, call.caller().user))
        return {WireValue::int32(0)};
    t.commit();
    return {WireValue::int32(1)};
}

std::vector<FieldDef> basketFields()
{
    std::vector<FieldDef> f;
    const auto add = [&f](const char *name, FieldType type) { f.push_back({QString::fromLatin1(name), type}); };
    using T = FieldType;
    add("SEC", T::Int32); add("VERILISTARIHI", T::Date); add("SIRANO", T::Int32); add("SIPARISNO", T::Int32);
    add("CARINO", T::Int32); add("TARIH", T::Date); add("AKTAR", T::Int32); add("STOKNO", T::Int32);
    add("BARKOD", T::String); add("URETICIKODU", T::String); add("FINISHKOD", T::String); add("OEMNO", T::String);
    add("STOKADI", T::String); add("MIKTAR", T::Double); add("BIRIMFIYAT", T::Double); add("TUTAR", T::Double);
    add("INDIRIMYAZI", T::String); add("INDIRIMORANI1", T::Double); add("INDIRIMORANI2", T::Double);
    add("INDIRIMORANI3", T::Double); add("INDIRIMTUTAR", T::Double); add("NETBIRIMFIYAT", T::Double);
    add("KDV", T::Double); add("VERGITUTARI", T::Double); add("NETTUTAR", T::Double); add("KUR", T::String);
    add("KURTL", T::Double); add("VERENIDNO", T::Int32); add("SAAT", T::String); add("TESLIMID", T::Int32);
    add("KARGOID", T::Int32); add("ACIKLAMA", T::String); add("IDNO", T::Int32); add("VERENSIRANO", T::Int32);
    add("VEREN", T::String); add("CARIKOD", T::String); add("CARIADI", T::String); add("OEM1", T::String);
    add("OEM2", T::String); add("OEM3", T::String); add("OEM4", T::String); add("STOK_STOKNO", T::Int32);
    add("DIGERADI", T::String); add("DPKOD", T::String); add("MARKA", T::String); add("MODEL", T::String);
    add("ANAGRUP", T::String); add("OZELKOD", T::String); add("PKOD", T::String); add("DURUM", T::Int32);
    add("KALAN", T::Double); add("INDIRIMORANI4", T::Double);
    return f;
}

// SepetVer2(carino): the account's basket lines in the order they were put in, with the line
// amounts of the shared pricing.
std::vector<WireValue> sepetVer2(MethodCall &call)
{
    auto q = call.db.query(
        "SELECT b.sepetno, b.carino, b.stokno, b.barkod, b.stokadi, b.miktar, b.birimfiyat, b.ind1, b.ind2, b.ind3, "
        "       b.ind4, b.kdv, b.sec, COALESCE(b.verenid, 0), b.eklenme_zamani, b.aciklama, COALESCE(k.adi, ''), "
        "       c.carikod, c.adi, s.uretici_kodu, s.finish_kod, s.oemno, s.oem1, s.oem2, s.oem3, s.oem4, s.diger_adi, "
        "       s.dpkod, s.pkod, COALESCE(m.adi, ''), COALESCE(md.adi, ''), COALESCE(g.adi, ''), s.ozelkod, s.durum, s.kalan "
        "FROM sepet b "
        "JOIN cariler c ON c.carino = b.carino "
        "JOIN stoklar s ON s.stokno = b.stokno "
        "LEFT JOIN kullanicilar k ON k.kullanicino = b.verenid "
        "LEFT JOIN markalar m ON m.markano = s.markano "
        "LEFT JOIN modeller md ON md.modelno = s.modelno "
        "LEFT JOIN anagruplar g ON g.grupno = s.anagrupno "
        "WHERE b.carino = ? ORDER BY b.sepetno");
    q.args(call.account());
    TableBuilder table(basketFields());
    while (q.next()) {
        const std::array<double, 4> rates{q.toDouble(7), q.toDouble(8), q.toDouble(9), q.toDouble(10)};
        const double quantity = q.toDouble(5), unit = q.toDouble(6), vat = q.toDouble(11);
        const LineAmounts a = lineAmounts(unit, rates, vat, quantity);
        const QDateTime added = QDateTime::fromString(q.toString(14), Qt::ISODate);
        const int sirano = q.toInt(0);
        table.addRow({q.toInt(12), added.date(), sirano, 0, q.toInt(1), added.date(), 0, q.toInt(2), q.toString(3),
            q.toString(19), q.toString(20), q.toString(21), q.toString(4), quantity, unit, a.gross, discountText(rates),
            rates[0], rates[1], rates[2], a.discount, a.netUnit, vat, a.tax, a.net, QStringLiteral("TL"), 1.0,
            q.toInt(13), added.time().toString(QStringLiteral("HH:mm")), 0, 0, q.toString(15), sirano, q.toInt(13),
            q.toString(16), q.toString(17), q.toString(18), q.toString(22), q.toString(23), q.toString(24),
            q.toString(25), q.toInt(2), q.toString(26), q.toString(27), q.toString(29), q.toString(30), q.toString(31),
            q.toString(32), q.toString(28), q.toInt(33), q.toDouble(34), rates[3]});
    }
    return {table.wire(WireType::Packet)};
}

// SepetGuncelle2(bilgim, carino, stokno, barkod, stokadi, miktar, kdv, fiyat, ind1, verenid, _sepetsirano,
// ind2, ind3, ind4): sets the quantity of one of the account's lines; its price and rates stay as the
// server set them. The line must hold the part named by barkod (and by stokno, when not 0), so a
// stale line number changes nothing. 1 when changed, 0 otherwise.
std::vector<WireValue> sepetGuncelle2(MethodCall &call)
{
    const int stokno = call.int32(2);
    const double quantity = call.dbl(5);
    if (!isLineQuantity(quantity))
        return {WireValue::int32(0)};
    auto q = call.db.query("UPDATE sepet SET miktar = ?1 WHERE sepetno = ?2 AND carino = ?3 AND barkod = ?4 AND (?5 = 0 OR stokno = ?5)");
    q.args(quantity, call.int32(10), call.account(), call.string(3), stokno).exec();
    return {WireValue::int32(q.changes() == 1 ? 1 : 0)};
}

// SepetSatirSil(bilgi, satirno, aciklamam): removes one line of the record's account; aciklamam
// is the line's code and description as the basket shows them ("BARKOD-STOKADI") and must match.
std::vector<WireValue> sepetSatirSil(MethodCall &call)
{
    auto q = call.db.query("DELETE FROM sepet WHERE sepetno = ? AND carino = ? AND barkod || '-' || stokadi = ?");
    q.args(call.int32(1), call.account(), call.string(2)).exec();
    return {WireValue::int32(q.changes() == 1 ? 1 : 0)};
}

// SepetHepsiniSil(bilgi): empties the record's account's basket; answers the lines removed.
std::vector<WireValue> sepetHepsiniSil(MethodCall &call)
{
    auto q = call.db.query("DELETE FROM sepet WHERE carino = ?");
    q.args(call.account()).exec();
    return {WireValue::int32(q.changes())};
}

// SepetSecimGuncelle(sirano, secim): stores a line's tick; any value other than 0 ticks.
std::vector<WireValue> sepetSecimGuncelle(MethodCall &call)
{
    auto q = call.db.query("UPDATE sepet SET sec = ? WHERE sepetno = ? AND carino = ?");
    q.args(call.int32(1) != 0 ? 1 : 0, call.int32(0), call.account()).exec();
    return {};
}

} // namespace

void addBasketMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("SepetEkle2"), Access::accountArgument(1), sepetEkle2);
    registry.add(QStringLiteral("SepetVer2"), Access::accountArgument(0), sepetVer2);
    registry.add(QStringLiteral("SepetGuncelle2"), Access::accountArgument(1), sepetGuncelle2);
    registry.add(QStringLiteral("SepetSatirSil"), Access::accountOfRecord(0), sepetSatirSil);
    registry.add(QStringLiteral("SepetHepsiniSil"), Access::accountOfRecord(0), sepetHepsiniSil);
    registry.add(QStringLiteral("SepetSecimGuncelle"), Access::accountOfRow(0, "SELECT carino FROM sepet WHERE sepetno = ?"),
        sepetSecimGuncelle);
}

} // namespace dovrek::server
