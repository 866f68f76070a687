#include "methods.h"

#include "appserver/service.h"
#include "partlists.h"
#include "stockrecords.h"
#include "stocksearch.h"

namespace dovrek::server {

namespace {

// DepartmanlariVer(): department names joined by "|".
std::vector<WireValue> departmanlariVer(MethodCall &call)
{
    auto q = call.db.query("SELECT adi FROM departmanlar ORDER BY sira, departmanno");
    QStringList names;
    while (q.next())
        names << q.toString(0);
    return {WireValue::string(names.join(QLatin1Char('|')))};
}

// StokAraGetirDovrek(kod, bilgi): the parts matching the text, priced for the account of the
// sign-in record (campaign prices as the caller's rights allow). At most kSearchRowCap rows.
std::vector<WireValue> stokAraGetirDovrek(MethodCall &call)
{
    const QString text = call.string(0);
    if (text.size() > 200)
        throw MethodError(QStringLiteral("Arama metni çok uzun."));
    const auto pricing = AccountPricing::load(call.db, call.account(), call.caller().type);
    Transaction snapshot(call.db, Transaction::Read); // the parts and their prices from one moment
    const auto parts = findParts(call.db, text);
    return {WireValue::table(stockRecords(call.db, pricing, parts), WireType::Packet)};
}

// ResimVer5(stokno, out boy): the part's picture, size 0 and no bytes when it has none.
std::vector<WireValue> resimVer5(MethodCall &call)
{
    auto q = call.db.query("SELECT r.veri FROM stoklar s JOIN resimler r ON r.resimno = s.resimno WHERE s.stokno = ?");
    q.args(call.int32(0));
    const QByteArray picture = q.next() ? q.toBlob(0) : QByteArray();
    return {WireValue::int64(picture.size()), WireValue::stream(picture)};
}

// YenilerVer2(carino): the new parts, newest first, priced for the account.
std::vector<WireValue> yenilerVer2(MethodCall &call)
{
    const auto pricing = AccountPricing::load(call.db, call.account(), call.caller().type);
    Transaction snapshot(call.db, Transaction::Read);
    return {WireValue::table(partListRecords(call.db, pricing, PartList::New), WireType::Packet)};
}

// KampanyaliVer2(cario, satici): the parts of the running campaigns, FIYAT the campaign price and
// ESKIFIYAT the list price. `satici` carries the user type the client claims; whether campaigns
// apply is the session's user's business, so it is not read. No rows for customers without campaigns.
std::vector<WireValue> kampanyaliVer2(MethodCall &call)
{
    const auto pricing = AccountPricing::load(call.db, call.account(), call.caller().type);
    Transaction snapshot(call.db, Transaction::Read);
    return {WireValue::table(partListRecords(call.db, pricing, PartList::Campaign), WireType::Packet)};
}

} // namespace

void addCatalogueMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("ResimVer5"), Access::publicContent(), resimVer5);
    registry.add(QStringLiteral("StokAraGetirDovrek"), Access::accountOfRecord(1), stokAraGetirDovrek);
    registry.add(QStringLiteral("DepartmanlariVer"), Access::publicContent(), departmanlariVer);
    registry.add(QStringLiteral("YenilerVer2"), Access::accountArgument(0), yenilerVer2);
    registry.add(QStringLiteral("KampanyaliVer2"), Access::accountArgument(0), kampanyaliVer2);
}

} // namespace dovrek::server
