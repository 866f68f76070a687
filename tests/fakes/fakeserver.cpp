/*
 * Serves scripted answers over the real HTTP front. The constructor binds a free loopback port
 * with four threads and routes every call to dispatch. dispatch records the request and its
 * Authorization header, finds the script by the method name with the server-class prefix stripped,
 * then applies that script's delay, drop and handler in that order. The answer, answerWith and
 * fail setters all end in answerWithContext, while delay and drop set other fields of the same
 * Script, so the two kinds combine in either order. One mutex guards the scripts, the recorded
 * calls and headers, and the ping counters, because calls arrive on the front's threads.
 */
#include "fakeserver.h"

#include "wire/catalogue.h"

#include <QThread>

namespace dovrek::test {

namespace {
// Lets a test name a method either way: with server class P, "P.SepetSayisi" and "SepetSayisi"
// both become "SepetSayisi".
QString bare(const QString &method)
{
    const QString prefix = kServerClass + QLatin1Char('.');
    return method.startsWith(prefix) ? method.mid(prefix.size()) : method;
}
} // namespace

FakeServer::FakeServer()
{
    server::HttpFront::Options o;
    o.port = 0;
    o.threads = 4;
    m_front = std::make_unique<server::HttpFront>(o, [this](const WireRequest &r, server::CallContext &ctx) { return dispatch(r, ctx); });
    // Counts every ping and refuses pings while failures remain; for example, failPings(2) makes
    // the next two pings fail and the third succeed.
    m_front->setPingHook([this] {
        QMutexLocker lock(&m_mutex);
        ++m_pings;
        if (m_failPings > 0) {
            --m_failPings;
            return false;
        }
        return true;
    });
    // The port must be bound before start; without a port the fake is useless, so failure ends the
    // test run.
    if (!m_front->bind())
        qFatal("fake server: cannot bind a loopback port");
    m_front->start();
}

FakeServer::~FakeServer() { stop(); }

int FakeServer::port() const { return m_front ? m_front->port() : 0; }

void FakeServer::configure(Connection &c) const
{
    c.setParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    c.setParam(QStringLiteral("Port"), QString::number(port()));
}

void FakeServer::answer(const QString &method, std::vector<WireValue> values)
{
    answerWith(method, [values](const WireRequest &) { return values; });
}

void FakeServer::answerWith(const QString &method, Handler handler)
{
    answerWithContext(method, [handler = std::move(handler)](const WireRequest &r, server::CallContext &) { return handler(r); });
}

void FakeServer::answerWithContext(const QString &method, ContextHandler handler)
{
    QMutexLocker lock(&m_mutex);
    // Only the handler is replaced, so an earlier delay or drop on the same method stays in force.
    m_scripts[method].handler = std::move(handler);
}

void FakeServer::fail(const QString &method, const QString &message, const QString &className)
{
    answerWith(method, [message, className](const WireRequest &) -> std::vector<WireValue> {
        throw server::MethodError(message, className);
    });
}

void FakeServer::delay(const QString &method, int ms)
{
    QMutexLocker lock(&m_mutex);
    m_scripts[method].delayMs = ms;
}

void FakeServer::drop(const QString &method)
{
    QMutexLocker lock(&m_mutex);
    m_scripts[method].drop = true;
}

void FakeServer::failPings(int count)
{
    QMutexLocker lock(&m_mutex);
    m_failPings = count;
}

QList<WireRequest> FakeServer::calls(const QString &method) const
{
    QMutexLocker lock(&m_mutex);
    QList<WireRequest> out;
    for (const auto &c : m_calls)
        if (bare(c.method) == method)
            out << c;
    return out;
}

QList<QByteArray> FakeServer::authorizations(const QString &method) const
{
    QMutexLocker lock(&m_mutex);
    QList<QByteArray> out;
    // dispatch appends to m_calls and m_authorizations together under the lock, so index i of one
    // list pairs with index i of the other.
    for (qsizetype i = 0; i < m_calls.size(); ++i)
        if (bare(m_calls[i].method) == method)
            out << m_authorizations[i];
    return out;
}

int FakeServer::pingCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_pings;
}

void FakeServer::stop()
{
    if (m_front)
        m_front->stop();
}

std::vector<WireValue> FakeServer::dispatch(const WireRequest &r, server::CallContext &context)
{
    // The script is copied under the lock, and the sleep and handler run outside it, so a slow
    // call does not hold up other calls or the test's scripting. A script changed mid-call affects
    // only later calls.
    Script script;
    {
        QMutexLocker lock(&m_mutex);
        m_calls << r;
        m_authorizations << context.authorization;
        const auto it = m_scripts.find(bare(r.method));
        if (it == m_scripts.end())
            throw server::MethodError(QStringLiteral("Sahte sunucuda %1 için cevap tanımlı değil").arg(bare(r.method)));
        script = it->second;
    }
    if (script.delayMs > 0)
        QThread::msleep(ulong(script.delayMs));
    // Dropping happens after any delay, and the handler never runs.
    if (script.drop)
        throw server::DropConnection{};
    // A method scripted only with delay or drop and no handler answers an empty value list.
    return script.handler ? script.handler(r, context) : std::vector<WireValue>{};
}

} // namespace dovrek::test
