#include "methods.h"

#include "appserver/service.h"
#include "appserver/tablebuilder.h"
#include "basketrules.h"
#include "wire/catalogue.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <string>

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
                               "SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, 1 WHERE EXISTS (SELECT 1 FROM sepet WHERE carino = ?1 AND sec = 1)");
    order.args(carino, QDateTime::currentDateTime().toString(Qt::ISODate), delivery, shipping, firm, note, call.caller().user);
    order.exec();
    if (order.changes() != 1)
        return {WireValue::boolean(false)};
    const qint64 orderNo = call.db.lastInsertId();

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
// grace days) is overdue.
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
    double credit = 0;
    {
        auto q = call.db.query("SELECT TOTAL(alacak) FROM cari_hareketler WHERE carino = ?");
        q.args(carino);
        credit = q.next() ? q.toDouble(0) : 0;
    }
    const QDate today = QDate::currentDate();
    double overdue = 0;
    QDate oldest;
    auto debts = call.db.query("SELECT borc, vade FROM cari_hareketler WHERE carino = ? AND borc > 0 ORDER BY vade, hareketno");
    debts.args(carino);
    while (debts.next()) {
        double open = debts.toDouble(0);
        const double settled = std::min(open, credit);
        credit -= settled;
        open -= settled;
        const QDate due = QDate::fromString(debts.toString(1).left(10), Qt::ISODate);
        if (open > 0.005 && due.isValid() && due.addDays(graceDays) < today) {
            overdue += open;
            if (!oldest.isValid())
                oldest = due;
        }
    }
    if (overdue < 0.005)
        return {WireValue::string(QString())};
    const QString amount = QLocale(QLocale::Turkish, QLocale::Turkey).toString(overdue, 'f', 2);
    return {WireValue::string(QStringLiteral("Vadesi geçmiş bakiyeniz %1 TL, en eskisi %2 gün gecikmede. Lütfen ödemenizi yapınız.")
            .arg(amount)
            .arg(oldest.daysTo(today)))};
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
}

} // namespace dovrek::server
