/*
 * Builds the Access rules that methods register with, and holds mayActFor, the one SQL check of
 * whether a caller may act for an account.
 */
#include "scope.h"

#include "appserver/service.h"
#include "appserver/storage/db.h"
#include "wire/records.h"

namespace dovrek::server {

bool mayActFor(Db &db, const Caller &caller, int carino)
{
    // A non-positive account or user is refused without a query.
    if (carino <= 0 || caller.user <= 0)
        return false;
    static const std::string sql = std::string("SELECT 1 FROM cariler c WHERE c.carino = ? AND ") + kAccountInScope;
    auto q = db.query(sql);
    q.args(carino, scopeAccount(caller), scopeRepresentative(caller));
    // The account is in scope when the statement yields any row.
    return q.next();
}

Access Access::accountArgument(int index)
{
    return Access(Kind::Account, [index](MethodCall &call) -> std::optional<int> { return call.int32(index); });
}

Access Access::salespeople()
{
    Access a(Kind::Caller);
    a.m_salespeopleOnly = true;
    return a;
}

Access Access::salespersonAccountArgument(int index)
{
    Access a = accountArgument(index);
    a.m_salespeopleOnly = true;
    a.m_zeroMeansAll = true;
    return a;
}

Access Access::accountOfRecord(int index)
{
    return Access(Kind::Account, [index](MethodCall &call) -> std::optional<int> { return call.signIn(index)->CARINO(); });
}

Access Access::accountOfRow(int index, std::string sql)
{
    // The statement runs at each check. A missing row or a NULL account gives no account, which
    // counts as out of scope.
    return Access(Kind::Account, [index, sql = std::move(sql)](MethodCall &call) -> std::optional<int> {
        auto q = call.db.query(sql);
        q.args(call.int32(index));
        if (!q.next() || q.isNull(0))
            return std::nullopt;
        return q.toInt(0);
    });
}

} // namespace dovrek::server
