#include "methods.h"

#include "appserver/service.h"
#include "appserver/tablebuilder.h"
#include "orderlines.h"

#include <QDate>

#include <string>

namespace dovrek::server {

namespace {

QString setting(Db &db, const char *key)
{
    auto q = db.query("SELECT deger FROM ayarlar WHERE anahtar = ?");
    q.args(key);
    return q.next() ? q.toString(0) : QString();
}

std::vector<WireValue> kayanYaziGetir(MethodCall &call)
{
    return {WireValue::string(setting(call.db, "kayan_yazi"))};
}

template<class... A>
double scalar(Db &db, const char *sql, const A &...args)
{
    auto q = db.query(sql);
    q.args(args...);
    return q.next() && !q.isNull(0) ? q.toDouble(0) : 0.0;
}

// BalonGetir(bil): one row of tab counts for the account in the record: basket lines, new
// products, campaign products, announcements, and the order lines with an open balance (sent as a
// floating-point number, as the client reads it).
std::vector<WireValue> balonGetir(MethodCall &call)
{
    const int carino = call.account();
    const QString today = QDate::currentDate().toString(Qt::ISODate);

    const double basket = scalar(call.db, "SELECT COUNT(*) FROM sepet WHERE carino = ?", carino);
    const double newParts = scalar(call.db, "SELECT COUNT(*) FROM stoklar WHERE yeni = 1 AND aktif = 1");
    // Customers without campaigns never see the campaign tab.
    const double campaign = !call.caller().seesCampaigns() ? 0.0
        : scalar(call.db, "SELECT COUNT(DISTINCT f.stokno) FROM kampanya_fiyatlari f "
                          "JOIN kampanyalar k ON k.kampanyano = f.kampanyano "
                          "JOIN stoklar s ON s.stokno = f.stokno "
                          "WHERE k.aktif = 1 AND s.aktif = 1 AND ? BETWEEN k.baslangic AND k.bitis",
                 today);
    const double announcements = scalar(call.db, "SELECT COUNT(*) FROM duyurular WHERE aktif = 1");
    // The lines the balances tab lists.
    static const std::string openLines = std::string("SELECT COUNT(*) FROM siparis_satirlari l "
        "JOIN siparisler o ON o.siparisno = l.siparisno WHERE o.carino = ? AND ") + kOpenLineSql;
    const double balance = scalar(call.db, openLines.c_str(), carino);

    TableBuilder table({{QStringLiteral("SEPET"), FieldType::Int32}, {QStringLiteral("YENI"), FieldType::Int32},
        {QStringLiteral("KAMPANYA"), FieldType::Int32}, {QStringLiteral("DUYURU"), FieldType::Int32},
        {QStringLiteral("BAKIYE"), FieldType::Double}});
    table.addRow({int(basket), int(newParts), int(campaign), int(announcements), balance});
    return {table.wire()};
}

// The three banner places answer the picture and its length; a place without a picture
// answers length 0 and an empty stream.
std::vector<WireValue> banner(MethodCall &call, int place)
{
    auto q = call.db.query("SELECT resim FROM bannerlar WHERE yer = ? AND aktif = 1");
    q.args(place);
    const QByteArray picture = q.next() ? q.toBlob(0) : QByteArray();
    return {WireValue::int64(picture.size()), WireValue::stream(picture)};
}

std::vector<WireValue> acilisReklamAdet(MethodCall &call)
{
    auto q = call.db.query("SELECT COUNT(*) FROM acilis_reklamlari WHERE aktif = 1");
    return {WireValue::int32(q.next() ? q.toInt(0) : 0)};
}

} // namespace

void addContentMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("KayanYaziGetir"), Access::publicContent(), kayanYaziGetir);
    registry.add(QStringLiteral("BalonGetir"), Access::accountOfRecord(0), balonGetir);
    registry.add(QStringLiteral("BannerResimVer"), Access::publicContent(), [](MethodCall &c) { return banner(c, 1); });
    registry.add(QStringLiteral("BannerResimVer2"), Access::publicContent(), [](MethodCall &c) { return banner(c, 2); });
    registry.add(QStringLiteral("BannerResimVer3"), Access::publicContent(), [](MethodCall &c) { return banner(c, 3); });
    registry.add(QStringLiteral("AcilisReklamAdet"), Access::publicContent(), acilisReklamAdet);
}

} // namespace dovrek::server
