#include "service.h"

#include "methods/methods.h"
#include "wire/catalogue.h"
#include "wire/records.h"
#include "wire/wireerror.h"

namespace dovrek::server {

const WireValue &MethodCall::at(int index) const
{
    if (index < 0 || size_t(index) >= request.params.size())
        throw MethodError(QStringLiteral("Eksik argüman: %1. argüman gönderilmedi.").arg(index + 1));
    return request.params[size_t(index)];
}

qint32 MethodCall::int32(int index) const { return at(index).toInt32(); }
qint64 MethodCall::int64(int index) const { return at(index).toInt64(); }
double MethodCall::dbl(int index) const { return at(index).toDouble(); }
QString MethodCall::string(int index) const { return at(index).toString(); }
bool MethodCall::boolean(int index) const { return at(index).toBool(); }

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

void MethodRegistry::add(const QString &name, MethodHandler handler)
{
    m_handlers.insert(name, std::move(handler));
}

const MethodHandler *MethodRegistry::find(const QString &name) const
{
    auto it = m_handlers.constFind(name);
    return it == m_handlers.constEnd() ? nullptr : &it.value();
}

QStringList MethodRegistry::names() const
{
    QStringList out = m_handlers.keys();
    out.sort();
    return out;
}

Service::Service(QString databasePath, ServiceOptions options)
    : m_pool(std::move(databasePath))
    , m_options(options)
{
    addAllMethods(m_registry);
}

std::vector<WireValue> Service::dispatch(const WireRequest &request, const CallContext &caller)
{
    const MethodSpec *spec = findMethod(request.method);
    if (!spec)
        throw MethodError(QStringLiteral("Bilinmeyen sunucu yöntemi: %1").arg(request.method.left(100)));
    const MethodHandler *handler = m_registry.find(spec->name);
    if (!handler)
        throw MethodError(QStringLiteral("%1 bu sunucuda henüz desteklenmiyor.").arg(spec->name),
            QStringLiteral("ENotImplemented"));
    auto db = m_pool.acquire();
    MethodCall call(*db, request, caller, m_options);
    try {
        return (*handler)(call);
    } catch (const RpcError &e) {
        // The front checks argument types first; this guards callers that come another way.
        throw MethodError(QStringLiteral("Geçersiz argüman: %1").arg(e.message()));
    }
}

Dispatcher Service::dispatcher()
{
    return [this](const WireRequest &request, CallContext &caller) { return dispatch(request, caller); };
}

} // namespace dovrek::server
