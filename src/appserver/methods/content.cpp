#include "methods.h"

#include "appserver/service.h"
#include "appserver/tablebuilder.h"
#include "orderlines.h"
#include "partlists.h"
#include "wire/records.h"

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
    // The same selections as the lists themselves; customers without campaigns get none.
    const double newParts = partListCount(call.db, PartList::New, today);
    const double campaign = call.caller().seesCampaigns() ? partListCount(call.db, PartList::Campaign, today) : 0.0;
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

// The announcements and the opening advertisements in the order they are shown.
constexpr const char *kAnnouncements =
    "SELECT duyuruno, baslik, resim, arama FROM duyurular WHERE aktif = 1 ORDER BY sira, duyuruno";
constexpr const char *kAdvertisements =
    "SELECT reklamno, baslik, resim, arama FROM acilis_reklamlari WHERE aktif = 1 ORDER BY sira, reklamno LIMIT 1 OFFSET ?";

// A row of the two statements above as the record that carries it; the picture as hexadecimal text.
TAcilisEkran screenOf(Query &q)
{
    TAcilisEkran e;
    e.setSiraNo(q.toInt(0));
    e.setBaslik(q.toString(1));
    e.setResim(QString::fromLatin1(q.toBlob(2).toHex().toUpper()));
    e.setArama(q.toString(3));
    return e;
}

// AcilisEkranlarVer2(): every active announcement.
std::vector<WireValue> acilisEkranlarVer2(MethodCall &call)
{
    TAcilisEkranlariki list;
    auto q = call.db.query(kAnnouncements);
    while (q.next())
        list.FEkranlar.append(screenOf(q));
    return {WireValue::object(list.toWire())};
}

// AcilisREklamVer(sira): the advertisement at the 0-based position; a null record for a position
// outside the list (the count may have changed since the client asked for it).
std::vector<WireValue> acilisREklamVer(MethodCall &call)
{
    const int sira = call.int32(0);
    if (sira < 0)
        return {WireValue::object(nullptr)};
    auto q = call.db.query(kAdvertisements);
    q.args(sira);
    if (!q.next())
        return {WireValue::object(nullptr)};
    return {WireValue::object(screenOf(q).toWire())};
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
    registry.add(QStringLiteral("AcilisEkranlarVer2"), Access::signedIn(), acilisEkranlarVer2);
    registry.add(QStringLiteral("AcilisREklamVer"), Access::signedIn(), acilisREklamVer);
}

} // namespace dovrek::server
