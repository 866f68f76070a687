#pragma once

#include "wire/codec.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace dovrek::server {

// One call as the transport knows it. The service finds the caller from the Authorization
// header and may add headers to the answer (the session it opens at sign-in).
struct CallContext {
    QString peerAddress;
    int peerPort = 0;
    QByteArray authorization; // the request's Authorization header, raw; empty when absent
    std::vector<std::pair<QByteArray, QByteArray>> answerHeaders; // sent with a successful answer
};

// A handler throws this to make the answer an error with the given class and message.
class MethodError : public std::runtime_error {
public:
    MethodError(const QString &message, QString className = QStringLiteral("EServerMethodError"))
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_className(std::move(className))
    {
    }
    const QString &message() const { return m_message; }
    const QString &className() const { return m_className; }

private:
    QString m_message;
    QString m_className;
};

// A handler (only a test's) throws this to close the connection in the middle of the answer.
struct DropConnection {
};

// A handler (only a test's) throws this to send a body verbatim, e.g. a malformed answer.
struct RawAnswer {
    QByteArray body;
    int status = 200;
};

// A request for one of the distributor's web pages: any GET or POST outside the protocol's paths.
struct PageRequest {
    QByteArray method;    // "GET" or "POST"
    QString path;         // percent-decoded, as sent ("//morkelkart.html" too)
    std::vector<std::pair<QString, QString>> query; // decoded arguments, in order
    QByteArray contentType;
    QByteArray body;      // a form's body, at most kMaxPageBody bytes
    QByteArray authorization;
    QString peerAddress;
};
struct PageAnswer {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QString file; // sent after the body, read from disk as the connection takes it (downloads)
    std::vector<std::pair<QByteArray, QByteArray>> headers;
};
// Pages answer on the workers, like calls; a page request's body is small.
using PageHandler = std::function<PageAnswer(const PageRequest &)>;
inline constexpr size_t kMaxPageBody = 64 * 1024;

// Answers one decoded, catalogue-checked call: out-parameters, then the result. It may add
// answer headers to the context.
using Dispatcher = std::function<std::vector<WireValue>(const WireRequest &, CallContext &)>;

// The HTTP front shared by the reference server and the tests' scripted fake server:
// POST <context>call carries one call, GET <context>ping proves the server answers, GET /ip
// answers the caller's address.
//
// Event-driven: one thread watches every connection, so idle and slow connections cost no
// worker; a call whose request has arrived whole is handed to a bounded pool of workers.
class HttpFront {
public:
    struct Options {
        QString host = QStringLiteral("127.0.0.1");
        int port = 9090; // 0: any free port
        QString context = QStringLiteral("/datasnap/");
        size_t maxRequestBytes = 4 * 1024 * 1024; // the body after any content coding
        int threads = 8;                          // workers for calls
        int requestDeadlineSeconds = 30; // request line to the body's last byte, however it trickles
        int idleTimeoutSeconds = 30;     // a keep-alive connection without a request
        int answerDeadlineSeconds = 120; // a client reading its answer
        int maxConnections = 1024;
        int maxConnectionsPerAddress = 64;
        int listenBacklog = 1024; // the kernel may cap it (net.core.somaxconn)
        // TLS when both are given (PEM text).
        QByteArray tlsCertificate;
        QByteArray tlsKey;
    };

    HttpFront(Options options, Dispatcher dispatcher);
    ~HttpFront();
    HttpFront(const HttpFront &) = delete;
    HttpFront &operator=(const HttpFront &) = delete;

    // A ping answered false gets 503, as a server that is not ready (tests script it).
    void setPingHook(std::function<bool()> hook);
    // Serves web pages; without a handler every other path is 404. Set before start().
    void setPageHandler(PageHandler handler);
    // While the message is not empty the server is busy: a ping gets 503 and every call the
    // error kServerBusyClass with the message, and no call reaches the dispatcher.
    void setBusy(const QString &message);

    bool bind();          // binds host:port (a free port when 0); false on failure
    int port() const;     // the bound port
    void start();         // serves on background threads; throws std::runtime_error when it cannot
    void serveBlocking(); // serves until stop()
    // Stops accepting at once, lets the calls in flight answer, closes every connection.
    void stop();

    // Connections open now (for tests and the administrator's view).
    int openConnections() const;

    static bool tlsAvailable();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace dovrek::server
