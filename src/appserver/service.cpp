/*
 * Routes each call from the transport to its registered handler over a pooled database connection,
 * after checking the session and the account the call acts for; it also serves the web pages and
 * the setup download. dispatch finds the method in the catalogue (findMethod) and then in the
 * registry that the constructor fills through addAllMethods. It leases a Db, wraps it with the
 * request in a MethodCall, and lets admit decide whether the call may run. A refused call gets
 * emptyAnswer rather than an error. The lambdas from dispatcher and pageHandler capture this, so
 * the Service must outlive every transport that holds them.
 */
#include "service.h"

#include "methods/methods.h"
#include "serveroptions.h"
#include "web/setupdownload.h"
#include "web/webpages.h"
#include "wire/auth.h"
#include "wire/catalogue.h"
#include "wire/records.h"
#include "wire/wireerror.h"

namespace dovrek::server {

namespace {

// Gives the zero value of each wire type, for the out-parameters and result of a refused call.
// Table and Packet both get a fresh empty TableData but keep the requested type. None, and any
// value not listed, falls through to a default WireValue.
WireValue emptyValue(WireType type)
{
    switch (type) {
    case WireType::Int32:
        return WireValue::int32(0);
    case WireType::Int64:
        return WireValue::int64(0);
    case WireType::Double:
        return WireValue::dbl(0);
    case WireType::String:
        return WireValue::string(QString());
    case WireType::Boolean:
        return WireValue::boolean(false);
    case WireType::Table:
    case WireType::Packet:
        return WireValue::table(std::make_shared<TableData>(), type);
    case WireType::Stream:
        return WireValue::stream({});
    case WireType::Object:
        return WireValue::object(nullptr);
    case WireType::None:
        break;
    }
    return {};
}

} // namespace

// The bounds check turns a missing argument into a client-facing MethodError instead of undefined
// access. The message counts arguments from 1, so a missing index 2 reads "3. argüman".
const WireValue &MethodCall::at(int index) const
{
    if (index < 0 || size_t(index) >= request.params.size())
        throw MethodError(QStringLiteral("Eksik argüman: %1. argüman gönderilmedi.").arg(index + 1));
    return request.params[size_t(index)];
}

// Every typed getter goes through at(). A missing argument therefore fails with its position, and
// an RpcError thrown by a conversion reaches dispatch, which rewraps it as "Geçersiz argüman".
qint32 MethodCall::int32(int index) const { return at(index).toInt32(); }
qint64 MethodCall::int64(int index) const { return at(index).toInt64(); }
double MethodCall::dbl(int index) const { return at(index).toDouble(); }
QString MethodCall::string(int index) const { return at(index).toString(); }
bool MethodCall::boolean(int index) const { return at(index).toBool(); }
std::shared_ptr<const TableData> MethodCall::table(int index) const { return at(index).toTable(); }

// A null record gets its own message. A record that fails to parse keeps the parser's message
// inside the MethodError, so the client learns why.
std::unique_ptr<TSonucBilgisi> MethodCall::signIn(int index) const
{
    const auto object = at(index).toObject();
    if (!object)
        throw MethodError(QStringLiteral("Oturum bilgisi gönderilmedi."));
    try {
        return TSonucBilgisi::fromWire(*object);
    } catch (const RpcError &e) {
        throw MethodError(QStringLiteral("Oturum bilgisi okunamadı: %1").arg(e.message()));
    }
}

// m_caller is set only by admit, and only for accesses other than Public and SignIn. A handler
// asking for it otherwise is a programming error, so it gets a logic_error and not a message for
// the client.
const Caller &MethodCall::caller() const
{
    if (!m_caller)
        throw std::logic_error("a method registered without a session asked for its caller");
    return *m_caller;
}

// m_account is set only when admit resolved an account and found it in the caller's scope.
int MethodCall::account() const
{
    if (!m_account)
        throw std::logic_error("a method registered without an account asked for it");
    return *m_account;
}

// Made on first use over the call's own connection, with the service's session policy and clock,
// then reused for the rest of the call. admit calls this too, so a handler sees the same store.
AuthStore &MethodCall::auth()
{
    if (!m_auth)
        m_auth = std::make_unique<DbAuthStore>(db, options.sessions, options.clock);
    return *m_auth;
}

// QHash::insert replaces an earlier entry of the same name, so the last add for a method wins.
void MethodRegistry::add(const QString &name, Access access, MethodHandler handler)
{
    m_entries.insert(name, Entry{std::move(access), std::move(handler)});
}

// The pointer goes into the hash itself; it stays valid only while nothing is added. Service adds
// entries only in its constructor.
const MethodRegistry::Entry *MethodRegistry::find(const QString &name) const
{
    auto it = m_entries.constFind(name);
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

// Sorted, so the listing is the same from run to run whatever the hash order.
QStringList MethodRegistry::names() const
{
    QStringList out = m_entries.keys();
    out.sort();
    return out;
}

// Out-parameters come first in the spec's order, then the result if the method has one. For
// example, two out-parameters and a Boolean result give three values, the last of them false.
std::vector<WireValue> emptyAnswer(const MethodSpec &spec)
{
    std::vector<WireValue> out;
    for (const MethodParam *p : spec.outputs())
        out.push_back(emptyValue(p->type));
    if (spec.result != WireType::None)
        out.push_back(emptyValue(spec.result));
    return out;
}

// For an SQLite file "/data/demo.db" this gives "/data/demo.db-belgeler".
QString documentsFolderOf(const QString &databasePath) { return filesBaseOf(databasePath) + QStringLiteral("-belgeler"); }

// The folder is filled in here, so handlers and the demo generator always see a path even when
// none was configured.
Service::Service(QString databasePath, ServiceOptions options)
    : m_pool(databasePath)
    , m_options(std::move(options))
{
    if (m_options.documentsFolder.isEmpty())
        m_options.documentsFolder = documentsFolderOf(databasePath);
    addAllMethods(m_registry);
}

bool Service::admit(MethodCall &call, const MethodSpec &spec, const Access &access)
{
    // Public and sign-in methods run with no session, so they leave m_caller and m_account empty.
    if (access.kind() == Access::Kind::Public || access.kind() == Access::Kind::SignIn)
        return true;
    // A missing, malformed or expired bearer token leaves m_caller empty. That is thrown as
    // session-expired, not treated as a refusal, so the client can ask for a new sign-in.
    call.m_caller = call.auth().caller(parseBearerAuthorization(call.context.authorization));
    if (!call.m_caller)
        throw MethodError(QStringLiteral("Oturumunuz sona erdi, lütfen yeniden giriş yapınız."), kSessionExpiredClass);
    const Caller &caller = *call.m_caller;
    std::optional<int> account;
    // A salespeople-only access skips this block for other callers and goes straight to the
    // refusal below, with no account shown in the log.
    if (!access.salespeopleOnly() || caller.isSalesperson()) {
        if (access.kind() == Access::Kind::Caller)
            return true;
        account = access.account(call);
        // Account 0 passes without a scope check only when the access says 0 means all accounts.
        // Any other number must pass mayActFor for this caller.
        if (account && ((*account == 0 && access.zeroMeansAllAccounts()) || mayActFor(call.db, caller, *account))) {
            call.m_account = account;
            return true;
        }
    }
    // held receives how many refusals the throttle swallowed since the last line it let through;
    // heldNote appends that count.
    int held = 0;
    if (m_logs.refusals.admit(&held))
        qInfo("dovrek-appserver: refused %s of user %s (%d) for account %s%s", qPrintable(spec.name),
            qPrintable(call.m_caller->name), call.m_caller->user,
            account ? qPrintable(QString::number(*account)) : "(none)", qPrintable(LogThrottle::heldNote(held)));
    return false;
}

// The lease is declared before call, so the MethodCall and its AuthStore are destroyed first. The
// connection then goes back to the pool on every path out, including throws.
std::vector<WireValue> Service::dispatch(const WireRequest &request, CallContext &context)
{
    const MethodSpec *spec = findMethod(request.method);
    // The unknown name is cut to 100 characters, so a caller cannot make the message arbitrarily
    // long.
    if (!spec)
        throw MethodError(QStringLiteral("Bilinmeyen sunucu yöntemi: %1").arg(request.method.left(100)));
    const MethodRegistry::Entry *entry = m_registry.find(spec->name);
    // A catalogued method with no handler gets the ENotImplemented class, so the client can tell
    // it from a failure.
    if (!entry)
        throw MethodError(QStringLiteral("%1 bu sunucuda henüz desteklenmiyor.").arg(spec->name),
            QStringLiteral("ENotImplemented"));
    auto db = m_pool.acquire();
    MethodCall call(*db, request, context, m_options, m_logs);
    try {
        if (!admit(call, *spec, entry->access))
            return emptyAnswer(*spec);
        return entry->handler(call);
    } catch (const RpcError &e) {
        // The front checks argument types first; this guards callers that come another way.
        throw MethodError(QStringLiteral("Geçersiz argüman: %1").arg(e.message()));
    }
}

// The setup download is answered before a connection is leased, so serving the installer costs no
// database work.
PageAnswer Service::page(const PageRequest &request)
{
    if (PageAnswer setup; answerSetupDownload(m_options.setupFile, request, &setup))
        return setup;
    auto db = m_pool.acquire();
    std::optional<Caller> caller;
    // The caller is looked up only when an Authorization header came. An empty or expired token
    // leaves whatever answerWebPage makes of a page without a signed-in user.
    if (!request.authorization.isEmpty())
        caller = DbAuthStore(*db, m_options.sessions, m_options.clock).caller(parseBearerAuthorization(request.authorization));
    return answerWebPage(*db, request, caller);
}

PageHandler Service::pageHandler()
{
    return [this](const PageRequest &request) { return page(request); };
}

Dispatcher Service::dispatcher()
{
    return [this](const WireRequest &request, CallContext &context) { return dispatch(request, context); };
}

} // namespace dovrek::server
