#include "methods.h"

#include "appserver/pricing.h"
#include "appserver/service.h"
#include "basketrules.h"
#include "orderlines.h"

#include <QDateTime>

#include <cmath>
#include <optional>
#include <string>

namespace dovrek::server {

namespace {

// BakiyelerVer2(carino): the account's order lines with something still to deliver.
std::vector<WireValue> bakiyelerVer2(MethodCall &call)
{
    return {WireValue::table(orderLines(call.db, call.account(), LineSelection::OpenBalances))};
}

// The order line a balance change names, as it is now.
struct BalanceLine {
    int line = 0;
    double ordered = 0, delivered = 0, cancelled = 0, price = 0, rate = 0;
    double open() const { return ordered - delivered - cancelled; }
};

bool same(double a, double b) { return std::isfinite(a) && std::fabs(a - b) < 1e-6; }

// The arguments every balance change carries (k, stokno, sepetsirano, siparissirano, Adet,
// Bakiye, barkod) must name one open line of the account in scope as the list showed it: both
// line numbers, its code, its part unless stokno is 0, and `Adet` its ordered quantity when
// `adetIsOrdered`. The order line's number is the line's SIRANO and STOKHAR_NO alike.
std::optional<BalanceLine> namedLine(MethodCall &call, bool adetIsOrdered)
{
    const int stokno = call.int32(1);
    const int line = call.int32(3);
    if (call.int32(2) != line)
        return std::nullopt;
    static const std::string sql = std::string(
        "SELECT l.satirno, l.miktar, l.teslim_miktari, l.iptal_miktari, l.birimfiyat, l.ind1 "
        "FROM siparis_satirlari l JOIN siparisler o ON o.siparisno = l.siparisno "
        "WHERE l.satirno = ?1 AND o.carino = ?2 AND l.barkod = ?3 AND (?4 = 0 OR l.stokno = ?4) AND ") + kOpenLineSql;
    auto q = call.db.query(sql);
    q.args(line, call.account(), call.string(6), stokno);
    if (!q.next())
        return std::nullopt;
    BalanceLine b{q.toInt(0), q.toDouble(1), q.toDouble(2), q.toDouble(3), q.toDouble(4), q.toDouble(5)};
    if (adetIsOrdered && !same(call.dbl(4), b.ordered))
        return std::nullopt;
    return b;
}

void logChange(MethodCall &call, const BalanceLine &before, const char *kind, double newBalance, double newPrice, double newRate)
{
    auto q = call.db.query("INSERT INTO balance_changes (line_no, changed_at, user_no, kind, old_balance, new_balance, "
                           "old_price, new_price, old_rate, new_rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    q.args(before.line, QDateTime::currentDateTime().toString(Qt::ISODate), call.caller().user, kind, before.open(),
        newBalance, before.price, newPrice, before.rate, newRate);
    q.exec();
}

// Sets what is still to deliver of a line by what is cancelled of it, logs it and commits.
WireValue setOpen(MethodCall &call, Transaction &t, const BalanceLine &b, double open, const char *kind)
{
    auto q = call.db.query("UPDATE siparis_satirlari SET iptal_miktari = miktar - teslim_miktari - ? WHERE satirno = ?");
    q.args(open, b.line).exec();
    if (q.changes() != 1)
        return WireValue::int32(0);
    logChange(call, b, kind, open, b.price, b.rate);
    t.commit();
    return WireValue::int32(1);
}

// BakiyeDuzenle(k, stokno, sepetsirano, siparissirano, Adet, Bakiye, barkod): cancels what is still
// to deliver of the line. Adet is its ordered quantity and Bakiye its open balance as the list
// showed them; a line that changed since is left alone. 1 when cancelled, 0 otherwise.
std::vector<WireValue> bakiyeDuzenle(MethodCall &call)
{
    Transaction t(call.db);
    const auto b = namedLine(call, true);
    if (!b || !same(call.dbl(5), b->open()))
        return {WireValue::int32(0)};
    return {setOpen(call, t, *b, 0, "cancel")};
}

// BakiyeDegistir(k, stokno, sepetsirano, siparissirano, Adet, Bakiye, barkod): the line's new open
// balance, sent in Adet and Bakiye alike: a whole number from 1 to what was ordered and not
// delivered (a balance can be lowered, or raised back to that, never beyond the order). 1 when
// set, 0 otherwise.
std::vector<WireValue> bakiyeDegistir(MethodCall &call)
{
    const double open = call.dbl(5);
    if (!same(call.dbl(4), open) || !isLineQuantity(open))
        return {WireValue::int32(0)};
    Transaction t(call.db);
    const auto b = namedLine(call, false);
    if (!b || open > b->ordered - b->delivered + 1e-9)
        return {WireValue::int32(0)};
    if (same(open, b->open()))
        return {WireValue::int32(1)};
    return {setOpen(call, t, *b, open, "balance")};
}

// BakiyeFiyatDegistir(k, stokno, sepetsirano, siparissirano, Adet, Bakiye, barkod, fiyat, ind): a
// salesperson with price rights sets the unit price and the first discount rate of an open line
// (the client sends stokno 0 and the ordered quantity in Adet and Bakiye). The price the line was
// ordered at is kept the first time. 1 when set, 0 otherwise (no right, a price not above 0, a
// rate outside 0..100, a line that is not open).
std::vector<WireValue> bakiyeFiyatDegistir(MethodCall &call)
{
    const double price = call.dbl(7), rate = call.dbl(8);
    if (!call.caller().mayChangePrices() || !std::isfinite(price) || !std::isfinite(rate) || price <= 0
        || price > 1e9 || rate < 0 || rate > 100 || !same(call.dbl(4), call.dbl(5)))
        return {WireValue::int32(0)};
    Transaction t(call.db);
    const auto b = namedLine(call, true);
    if (!b)
        return {WireValue::int32(0)};
    const double newPrice = roundMoney(price);
    if (newPrice <= 0)
        return {WireValue::int32(0)};
    auto q = call.db.query(
        "UPDATE siparis_satirlari SET ilkfiyat = COALESCE(ilkfiyat, birimfiyat), birimfiyat = ?, ind1 = ? WHERE satirno = ?");
    q.args(newPrice, rate, b->line).exec();
    if (q.changes() != 1)
        return {WireValue::int32(0)};
    logChange(call, *b, "price", b->open(), newPrice, rate);
    t.commit();
    return {WireValue::int32(1)};
}

} // namespace

void addBalanceMethods(MethodRegistry &registry)
{
    // A change is scoped by the account of the line it names, whatever the record says.
    const auto lineAccount = [] {
        return Access::accountOfRow(3, "SELECT o.carino FROM siparis_satirlari l JOIN siparisler o "
                                       "ON o.siparisno = l.siparisno WHERE l.satirno = ?");
    };
    registry.add(QStringLiteral("BakiyelerVer2"), Access::accountArgument(0), bakiyelerVer2);
    registry.add(QStringLiteral("BakiyeDuzenle"), lineAccount(), bakiyeDuzenle);
    registry.add(QStringLiteral("BakiyeDegistir"), lineAccount(), bakiyeDegistir);
    registry.add(QStringLiteral("BakiyeFiyatDegistir"), lineAccount(), bakiyeFiyatDegistir);
}

} // namespace dovrek::server
