#pragma once

#include "httpfront.h"
#include "storage/db.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace dovrek {
class TSonucBilgisi;
}

namespace dovrek::server {

struct ServiceOptions {
    // Demo only: an unknown workstation is bound to the demo dealer on its first sign-in.
    bool registerAnyWorkstation = false;
};

// One call as a handler sees it: its arguments by position (types already checked against the
// catalogue by the front), who is calling, and a database connection of its own.
class MethodCall {
public:
    MethodCall(Db &db, const WireRequest &request, const CallContext &caller, const ServiceOptions &options)
        : db(db), request(request), caller(caller), options(options)
    {
    }

    Db &db;
    const WireRequest &request;
    const CallContext &caller;
    const ServiceOptions &options;

    qint32 int32(int index) const;
    qint64 int64(int index) const;
    double dbl(int index) const;
    QString string(int index) const;
    bool boolean(int index) const;
    // The sign-in record argument; a null or malformed record is refused with a message.
    std::unique_ptr<TSonucBilgisi> signIn(int index) const;

private:
    const WireValue &at(int index) const;
};

using MethodHandler = std::function<std::vector<WireValue>(MethodCall &)>;

// Handlers by bare method name. Every catalogue method without a handler answers that it is not
// available yet, so a client feature meets a clear error instead of a dropped call.
class MethodRegistry {
public:
    void add(const QString &name, MethodHandler handler);
    const MethodHandler *find(const QString &name) const;
    QStringList names() const;

private:
    QHash<QString, MethodHandler> m_handlers;
};

// The reference server's methods over one database.
class Service {
public:
    Service(QString databasePath, ServiceOptions options);

    std::vector<WireValue> dispatch(const WireRequest &request, const CallContext &caller);
    Dispatcher dispatcher();
    const MethodRegistry &registry() const { return m_registry; }

private:
    DbPool m_pool;
    ServiceOptions m_options;
    MethodRegistry m_registry;
};

} // namespace dovrek::server
