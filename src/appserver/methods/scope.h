#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace dovrek::server {

class Db;
class MethodCall;

// Who is calling, as the session proves it: read from the user on the server at every call,
// never from the sign-in record or an argument.
struct Caller {
    int user = 0;             // kullanicino
    QString name;             // the user name, for logs
    int type = 0;             // 1, 2 salesperson (2 with price rights); 3, 4 customer (4 without campaigns)
    int ownAccount = 0;       // a customer's account; 0 for salespeople
    int representative = 0;   // a salesperson's representative; 0 for customers
    QString workstation;      // where the session was opened

    bool isSalesperson() const { return type == 1 || type == 2; }
    bool mayChangePrices() const { return type == 2; }
    bool seesCampaigns() const { return type != 4; }
};

// The scope rule as SQL over an account row aliased "c": the account is active and is the
// customer's own or one of the salesperson's representative. Bind the two parameters with
// scopeAccount() and scopeRepresentative(); methods that list several accounts filter with it.
inline constexpr const char *kAccountInScope = "(c.aktif = 1 AND (c.carino = ? OR c.saticino = ?))";
inline int scopeAccount(const Caller &c) { return c.isSalesperson() ? -1 : c.ownAccount; }
inline int scopeRepresentative(const Caller &c) { return c.isSalesperson() ? c.representative : -1; }

// The one scope check: whether the caller may act for the account (the rule above).
bool mayActFor(Db &db, const Caller &caller, int carino);

// What a method needs before its handler runs. Every method is registered with one of these;
// the service checks it, so a handler only ever sees calls it may answer:
//  - publicContent(): the same for everyone, no session (banners, choices, part pictures);
//  - signIn(): the method that proves credentials itself (BuyukGetir);
//  - signedIn(): a session, nothing more; the handler scopes by call.caller();
//  - salespeople(): a session of a salesperson (types 1 and 2); a customer gets the empty answer;
//  - account...(): a session, and the account the call acts for must pass mayActFor. The handler
//    reads that account from call.account(). Out of scope, the caller gets the empty answer of
//    the method's result type (0, false, "", an empty table or stream, a null record) and
//    nothing runs.
class Access {
public:
    enum class Kind { Public, SignIn, Caller, Account };
    using AccountOf = std::function<std::optional<int>(MethodCall &)>;

    static Access publicContent() { return Access(Kind::Public); }
    static Access signIn() { return Access(Kind::SignIn); }
    static Access signedIn() { return Access(Kind::Caller); }
    static Access salespeople();
    // The Int32 argument at index names the account (a "carino" argument).
    static Access accountArgument(int index);
    // The FCARINO of the sign-in record at index names the account.
    static Access accountOfRecord(int index);
    // The account of a row another argument names: sql takes the Int32 argument at index as its
    // one parameter and answers the row's account, e.g. "SELECT carino FROM sepet WHERE sepetno = ?".
    // A row that does not exist is out of scope.
    static Access accountOfRow(int index, std::string sql);
    // For salespeople only: the Int32 argument at index names one account, or 0 all the accounts
    // of the salesperson's scope (then call.account() is 0).
    static Access salespersonAccountArgument(int index);

    Kind kind() const { return m_kind; }
    bool salespeopleOnly() const { return m_salespeopleOnly; }
    bool zeroMeansAllAccounts() const { return m_zeroMeansAll; }
    std::optional<int> account(MethodCall &call) const { return m_accountOf ? m_accountOf(call) : std::nullopt; }

private:
    explicit Access(Kind kind, AccountOf accountOf = {}) : m_kind(kind), m_accountOf(std::move(accountOf)) {}
    Kind m_kind;
    AccountOf m_accountOf;
    bool m_salespeopleOnly = false;
    bool m_zeroMeansAll = false;
};

} // namespace dovrek::server
