#include "methods.h"

#include "appserver/service.h"
#include "appserver/storage/ledger.h"
#include "appserver/tablebuilder.h"
#include "appserver/pricing.h"
#include "basketrules.h"
#include "orderlines.h"
#include "wire/catalogue.h"
#include "wire/orderrecords.h"
#include "wire/records.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

namespace dovrek::server {

namespace {

std::vector<WireValue> idAndName(MethodCall &call, const char *sql)
{
    auto q = call.db.query(sql);
    TableBuilder table({{QStringLiteral("ID"), FieldType::Int32}, {QStringLiteral("ADI"), FieldType::String}});
    table.fromQuery(q);
    return {table.wire()};
}

// KargolarVer(gn): the cargo firms of one shipping option.
std::vector<WireValue> kargolarVer(MethodCall &call)
{
    auto q = call.db.query("SELECT adi, firmano, uyari FROM kargo_firmalari WHERE secenekno = ? ORDER BY sira, firmano");
    q.args(call.int32(0));
    TableBuilder table({{QStringLiteral("ADI"), FieldType::String}, {QStringLiteral("SIRANO"), FieldType::Int32},
        {QStringLiteral("UYARI"), FieldType::String}});
    table.fromQuery(q);
    return {table.wire()};
}

// SiparisKaydet(BB, _carino, _teslim, _kargo, _aciklama, _verenid, _kargoyeni): turns the account's
// ticked basket lines into one order, all or nothing; unticked lines stay in the basket. The order
// is placed by the session's user, whatever _verenid says. False, with nothing changed, when there
// is no ticked line, a ticked line is not a whole 1 to 10,000, a choice is unknown, or the firm
// does not carry the shipping option.
std::vector<WireValue> siparisKaydet(MethodCall &call)
{
    const int carino = call.account();
    const int delivery = call.int32(2);
    const int shipping = call.int32(3);
    const QString note = call.string(4);
    const int firm = call.int32(6);
    if (note.size() > kOrderNoteMaxLength)
        return {WireValue::boolean(false)};

    Transaction t(call.db);
    static const std::string checks = std::string(
        "SELECT EXISTS (SELECT 1 FROM teslim_sekilleri WHERE teslimno = ?1) "
        "AND EXISTS (SELECT 1 FROM kargo_firmalari WHERE firmano = ?2 AND secenekno = ?3) "
        "AND NOT EXISTS (SELECT 1 FROM sepet WHERE carino = ?4 AND sec = 1 AND NOT ") + kLineQuantitySql + ")";
    auto known = call.db.query(checks);
    known.args(delivery, firm, shipping, carino);
    if (!known.next() || known.toInt(0) != 1)
        return {WireValue::boolean(false)};

    auto order = call.db.query("INSERT INTO siparisler (carino, tarih, teslimno, secenekno, firmano, aciklama, verenid, durum) "
                               "SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, 1 WHERE EXISTS (SELECT 1 FROM sepet WHERE carino = ?1 AND sec = 1) "
                               "RETURNING siparisno");
    order.args(carino, QDateTime::currentDateTime().toString(Qt::ISODate), delivery, shipping, firm, note, call.caller().user);
    if (!order.next())
        return {WireValue::boolean(false)};
    const qint64 orderNo = order.toInt64(0);
    order.exec();

    auto lines = call.db.query(
        "INSERT INTO siparis_satirlari (siparisno, sepetno, stokno, barkod, stokadi, miktar, birimfiyat, ind1, ind2, ind3, "
        "ind4, kdv, kampanyali, durum) "
        "SELECT ?1, sepetno, stokno, barkod, stokadi, miktar, birimfiyat, ind1, ind2, ind3, ind4, kdv, kampanyali, 1 "
        "FROM sepet WHERE carino = ?2 AND sec = 1 ORDER BY sepetno");
    lines.args(orderNo, carino).exec();
    auto done = call.db.query("DELETE FROM sepet WHERE carino = ? AND sec = 1");
    done.args(carino).exec();
    t.commit();
    qInfo("dovrek-appserver: order %lld of account %d with %d lines", orderNo, carino, lines.changes());
    return {WireValue::boolean(true)};
}

// CariVadeGunGecmismiBul(carino): the overdue warning, empty when nothing is overdue. Collections
// settle the oldest debts first; what remains of a debt past its due date (plus the account's
// grace days) is overdue. Counted in kuruş like every balance (ledger.h), so it never exceeds
// the balance the statement shows.
std::vector<WireValue> cariVadeGunGecmismiBul(MethodCall &call)
{
    const int carino = call.account();
    int graceDays = 0;
    {
        auto q = call.db.query("SELECT vadekontrolgun FROM cariler WHERE carino = ?");
        q.args(carino);
        if (!q.next())
            return {WireValue::string(QString())};
        graceDays = std::max(0, q.toInt(0));
    }
    const QDate today = QDate::currentDate();
    qint64 overdue = 0;
    QDate oldest;
    for (const OpenDebt &d : openDebts(call.db, carino)) {
        if (d.due.isValid() && d.due.addDays(graceDays) < today) {
            overdue += d.kurus;
            if (!oldest.isValid())
                oldest = d.due;
        }
    }
    if (overdue <= 0)
        return {WireValue::string(QString())};
    return {WireValue::string(QStringLiteral("Vadesi geçmiş bakiyeniz %1 TL, en eskisi %2 gün gecikmede. Lütfen ödemenizi yapınız.")
            .arg(kurusText(overdue))
            .arg(oldest.daysTo(today)))};
}

// OncekiSiparisler(carino): the account's orders, newest first, each with its totals over the
// ordered quantities, rounded as the basket rounds them: the net and the tax are the sums of the
// lines' rounded amounts, TUTAR is net plus tax.
std::vector<WireValue> oncekiSiparisler(MethodCall &call)
{
    const int carino = call.account();
    static const std::string linesSql = std::string("SELECT ") + kOrderLineAmountColumns
        + " FROM siparis_satirlari l JOIN siparisler o ON o.siparisno = l.siparisno WHERE o.carino = ?";
    auto lines = call.db.query(linesSql);
    lines.args(carino);
    const auto totals = orderTotals(lines);

    using enum OrderRecord::Field;
    auto table = std::make_shared<TableData>();
    for (const FieldDef &f : OrderRecord::fields())
        table->columns.emplace_back(f);
    auto &c = table->columns;
    auto q = call.db.query(
        "SELECT o.siparisno, o.carino, o.tarih, COALESCE(o.verenid, 0), COALESCE(gs.adi, ''), COALESCE(t.adi, ''), "
        "       COALESCE(k.adi, ''), c.carikod, c.adi, o.durum, COALESCE(f.adi, ''), o.aciklama, o.bizim_mesaj "
        "FROM siparisler o "
        "JOIN cariler c ON c.carino = o.carino "
        "LEFT JOIN kullanicilar k ON k.kullanicino = o.verenid "
        "LEFT JOIN teslim_sekilleri t ON t.teslimno = o.teslimno "
        "LEFT JOIN gonderim_secenekleri gs ON gs.secenekno = o.secenekno "
        "LEFT JOIN kargo_firmalari f ON f.firmano = o.firmano "
        "WHERE o.carino = ? ORDER BY o.tarih DESC, o.siparisno DESC");
    q.args(carino);
    while (q.next()) {
        const int order = q.toInt(0);
        const auto found = totals.find(order);
        const OrderTotals t = found == totals.end() ? OrderTotals{} : found->second;
        const QDate placed = QDateTime::fromString(q.toString(2), Qt::ISODate).date();
        c[CARINO].appendInt(q.toInt(1));
        c[IDNO].appendInt(order);
        placed.isValid() ? c[TARIH].appendInt(placed.toJulianDay()) : c[TARIH].appendNull();
        c[KUR].appendString(QStringLiteral("TL"));
        c[KURTL].appendDouble(1.0);
        c[VERENIDNO].appendInt(q.toInt(3));
        c[KARGO].appendString(q.toString(4));
        c[TESLIM].appendString(q.toString(5));
        c[VEREN].appendString(q.toString(6));
        c[CARIKOD].appendString(q.toString(7));
        c[CARIADI].appendString(q.toString(8));
        c[VERGI].appendDouble(t.tax);
        c[NETTUTAR].appendDouble(t.net);
        c[TUTAR].appendDouble(t.total());
        c[DURUM].appendString(orderStateText(q.toInt(9)));
        c[KARGOADI].appendString(q.toString(10));
        c[VERENINNOTU].appendString(q.toString(11));
        c[ALANNOTU].appendString(q.toString(12));
        ++table->rowCount;
    }
    return {WireValue::table(table)};
}

// SiparisAyrintisi2(carino, idnosu): the lines of one of the account's orders.
std::vector<WireValue> siparisAyrintisi2(MethodCall &call)
{
    return {WireValue::table(orderLines(call.db, call.account(), LineSelection::Order, call.int32(1)))};
}

// TumSiparislerVer(carino, stokno): the lines of every order of the account, or only those of one
// part (stokno not 0), newest first.
std::vector<WireValue> tumSiparislerVer(MethodCall &call)
{
    return {WireValue::table(orderLines(call.db, call.account(), LineSelection::Movements, call.int32(1)))};
}

// SiparisAytintisiDip(carino, siranosu): the footer of an order named by its number alone (the
// client sends carino 0); the order's own account is the one in scope.
std::vector<WireValue> siparisAytintisiDip(MethodCall &call)
{
    auto q = call.db.query(
        "SELECT o.aciklama, o.durum, COALESCE(k.adi, ''), COALESCE(f.adi, ''), o.bizim_mesaj, COALESCE(t.adi, ''), "
        "       COALESCE(gs.adi, ''), o.satici_notu "
        "FROM siparisler o "
        "LEFT JOIN kullanicilar k ON k.kullanicino = o.verenid "
        "LEFT JOIN teslim_sekilleri t ON t.teslimno = o.teslimno "
        "LEFT JOIN gonderim_secenekleri gs ON gs.secenekno = o.secenekno "
        "LEFT JOIN kargo_firmalari f ON f.firmano = o.firmano "
        "WHERE o.siparisno = ? AND o.carino = ?");
    q.args(call.int32(1), call.account());
    if (!q.next())
        return {WireValue::object(nullptr)};
    TSiparisDipAyrinti dip;
    dip.setSizinMesaj(q.toString(0));
    dip.setDurumu(orderStateText(q.toInt(1)));
    dip.setVeren(q.toString(2));
    dip.setKargo(q.toString(3));
    dip.setBizimMesaj(q.toString(4));
    dip.setTeslimCinsi(q.toString(5));
    dip.setKargoCinsi(q.toString(6));
    dip.setSaticiNotu(q.toString(7));
    return {WireValue::object(dip.toWire())};
}

} // namespace

void addOrderMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("TeslimVer"), Access::publicContent(),
        [](MethodCall &c) { return idAndName(c, "SELECT teslimno, adi FROM teslim_sekilleri ORDER BY sira, teslimno"); });
    registry.add(QStringLiteral("KargoVer"), Access::publicContent(),
        [](MethodCall &c) { return idAndName(c, "SELECT secenekno, adi FROM gonderim_secenekleri ORDER BY sira, secenekno"); });
    registry.add(QStringLiteral("KargolarVer"), Access::publicContent(), kargolarVer);
    registry.add(QStringLiteral("SiparisKaydet"), Access::accountArgument(1), siparisKaydet);
    registry.add(QStringLiteral("CariVadeGunGecmismiBul"), Access::accountArgument(0), cariVadeGunGecmismiBul);
    registry.add(QStringLiteral("OncekiSiparisler"), Access::accountArgument(0), oncekiSiparisler);
    registry.add(QStringLiteral("SiparisAyrintisi2"), Access::accountArgument(0), siparisAyrintisi2);
    registry.add(QStringLiteral("TumSiparislerVer"), Access::accountArgument(0), tumSiparislerVer);
    registry.add(QStringLiteral("SiparisAytintisiDip"),
        Access::accountOfRow(1, "SELECT carino FROM siparisler WHERE siparisno = ?"), siparisAytintisiDip);
}

} // namespace dovrek::server
