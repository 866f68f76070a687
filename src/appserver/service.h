#pragma once

#include "auth/authstore.h"
#include "auth/logthrottle.h"
#include "httpfront.h"
#include "methods/scope.h"
#include "storage/db.h"
#include "wire/version.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace dovrek {
class TSonucBilgisi;
struct MethodSpec;
}

namespace dovrek::server {

// Failed sign-ins and lookups of unknown workstations, each limited per workstation and per
// address of the caller.
struct SignInLimits {
    RateLimit failuresPerWorkstation{5, 15 * 60};
    RateLimit failuresPerAddress{20, 15 * 60};
    RateLimit unknownPerWorkstation{5, 15 * 60};
    RateLimit unknownPerAddress{20, 15 * 60};
};

struct ServiceOptions {
    // Demo only: an unknown workstation asking from this machine is bound to the demo dealer.
    bool registerAnyWorkstation = false;
    int clientVersion = kClientVersion; // announced when the database names no client version
    SessionPolicy sessions;
    SignInLimits limits;
    Clock clock = systemClock();
    // Where documents kept as files lie; empty: beside the database (documentsFolderOf).
    QString documentsFolder;
    // The setup program served at /exe/DovrekSetup.exe; empty: none.
    QString setupFile;
    // Called after a mail was queued (the delivery thread's wake-up); may be empty.
    std::function<void()> mailQueued;
};

// The document folder that belongs to a database: "<files base>-belgeler" (filesBaseOf).
QString documentsFolderOf(const QString &databasePath);

// Logs a caller could otherwise fill.
struct ServiceLogs {
    LogThrottle signIns{10};   // unknown workstations, failed sign-ins
    LogThrottle refusals{30};
};

// One call as a handler sees it: its arguments by position (types already checked against the
// catalogue by the front), who is calling, and a database connection of its own.
class MethodCall {
public:
    MethodCall(Db &db, const WireRequest &request, CallContext &context, const ServiceOptions &options, ServiceLogs &logs)
        : db(db), request(request), context(context), options(options), logs(logs)
    {
    }

    Db &db;
    const WireRequest &request;
    CallContext &context; // the transport's view: address, Authorization, headers of the answer
    const ServiceOptions &options;
    ServiceLogs &logs;

    qint32 int32(int index) const;
    qint64 int64(int index) const;
    double dbl(int index) const;
    QString string(int index) const;
    bool boolean(int index) const;
    std::shared_ptr<const TableData> table(int index) const;
    // The sign-in record argument; a null or malformed record is refused with a message.
    // It says nothing about who is calling: that is caller().
    std::unique_ptr<TSonucBilgisi> signIn(int index) const;

    // The session's user; only for methods registered with a session (Access other than public
    // and sign-in).
    const Caller &caller() const;
    // The account the call acts for, already in the caller's scope; only for account methods.
    int account() const;

    AuthStore &auth();

private:
    friend class Service;
    const WireValue &at(int index) const;

    std::optional<Caller> m_caller;
    std::optional<int> m_account;
    std::unique_ptr<AuthStore> m_auth;
};

using MethodHandler = std::function<std::vector<WireValue>(MethodCall &)>;

// Handlers by bare method name, each with what it needs before it runs. Every catalogue method
// without a handler answers that it is not available yet, so a client feature meets a clear error
// instead of a dropped call.
class MethodRegistry {
public:
    struct Entry {
        Access access;
        MethodHandler handler;
    };

    void add(const QString &name, Access access, MethodHandler handler);
    const Entry *find(const QString &name) const;
    QStringList names() const;

private:
    QHash<QString, Entry> m_entries;
};

// The answer of a call that is out of the caller's scope: the method's out-parameters and result
// at their empty values (0, false, "", an empty table or stream, a null record).
std::vector<WireValue> emptyAnswer(const MethodSpec &spec);

// The reference server's methods over one database.
class Service {
public:
    Service(QString databasePath, ServiceOptions options);
    const ServiceOptions &options() const { return m_options; }

    std::vector<WireValue> dispatch(const WireRequest &request, CallContext &context);
    Dispatcher dispatcher();
    const MethodRegistry &registry() const { return m_registry; }
    // The distributor's web pages (web/webpages.h), with the caller of the session they carry.
    PageAnswer page(const PageRequest &request);
    PageHandler pageHandler();

private:
    bool admit(MethodCall &call, const MethodSpec &spec, const Access &access);

    DbPool m_pool;
    ServiceOptions m_options;
    ServiceLogs m_logs;
    MethodRegistry m_registry;
};

} // namespace dovrek::server
