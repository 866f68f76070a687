#pragma once

#include "appserver/httpfront.h"
#include "rpc/connection.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace dovrek::test {

// A scripted application server on a free loopback port, built on the real HTTP front and codec.
// Per method a test says what happens: a value, a computed answer, an error, a delay, a dropped
// connection. Every call is recorded.
class FakeServer {
public:
    using Handler = std::function<std::vector<WireValue>(const WireRequest &)>;
    // Sees the transport too: the Authorization header, the headers to answer with.
    using ContextHandler = std::function<std::vector<WireValue>(const WireRequest &, server::CallContext &)>;

    FakeServer();
    ~FakeServer();

    int port() const;
    void configure(Connection &c) const; // points a connection at this server

    void answer(const QString &method, std::vector<WireValue> values);
    void answerWith(const QString &method, Handler handler);
    void answerWithContext(const QString &method, ContextHandler handler);
    void fail(const QString &method, const QString &message, const QString &className = QStringLiteral("EServerMethodError"));
    void delay(const QString &method, int ms);
    void drop(const QString &method);
    void failPings(int count); // the next `count` opens are refused with 503
    // Answers every ping and call with the server's "busy" error until set empty again.
    void setBusy(const QString &message) { m_front->setBusy(message); }

    QList<WireRequest> calls(const QString &method) const;
    QList<QByteArray> authorizations(const QString &method) const; // the header of each call, in order
    int callCount(const QString &method) const { return int(calls(method).size()); }
    int pingCount() const;

    void stop(); // from now on nothing answers on the port

private:
    struct Script {
        ContextHandler handler;
        int delayMs = 0;
        bool drop = false;
    };
    std::vector<WireValue> dispatch(const WireRequest &r, server::CallContext &context);

    mutable QMutex m_mutex;
    std::map<QString, Script> m_scripts;
    QList<WireRequest> m_calls;
    QList<QByteArray> m_authorizations;
    int m_failPings = 0;
    int m_pings = 0;
    std::unique_ptr<server::HttpFront> m_front;
};

} // namespace dovrek::test
