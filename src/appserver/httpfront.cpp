#include "httpfront.h"

#include "wire/catalogue.h"
#include "wire/wireerror.h"

#include <httplib.h>

#include <QDebug>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace dovrek::server {

namespace {

// The library compresses "application/json" when the client accepts it, and it prefers brotli at
// its slowest setting; a large table would then cost seconds. The charset parameter keeps answers
// uncompressed (loopback and LAN gain nothing from it, and streams do not shrink).
constexpr const char *kJson = "application/json; charset=utf-8";

const QString kProtocolClass = QStringLiteral("EProtocolError");

struct Rejected {
    int status;
    QString className;
    QString message;
};

QString typeName(const WireValue &v)
{
    return v.type() == WireType::Object && !v.isNullObject() ? v.toObject()->className : wireTypeName(v.type());
}

// Refuses a call the catalogue does not describe before any handler sees it.
void checkCall(const WireRequest &request)
{
    const MethodSpec *spec = findMethod(request.method);
    if (!spec)
        throw Rejected{400, QStringLiteral("EMethodNotFound"), QStringLiteral("Bilinmeyen sunucu metodu: %1").arg(request.method.left(100))};
    const int expected = spec->inputCount();
    if (int(request.params.size()) != expected)
        throw Rejected{400, kProtocolClass,
                       QStringLiteral("%1 metodu %2 parametre bekler, %3 geldi").arg(spec->name).arg(expected).arg(request.params.size())};
    size_t i = 0;
    for (const MethodParam &p : spec->params) {
        if (p.out)
            continue;
        const WireValue &v = request.params[i++];
        bool ok = v.type() == p.type;
        if (ok && p.type == WireType::Object && !v.isNullObject())
            ok = v.toObject()->className == p.className;
        if (!ok) {
            const QString want = p.type == WireType::Object ? p.className : wireTypeName(p.type);
            throw Rejected{400, kProtocolClass,
                           QStringLiteral("%1 metodunun %2. parametresi (%3) %4 olmalı, %5 geldi")
                               .arg(spec->name)
                               .arg(i)
                               .arg(p.name, want, typeName(v).left(100))};
        }
    }
}

void answerError(httplib::Response &res, int status, const QString &className, const QString &message)
{
    const QByteArray body = encodeError(className, message);
    res.status = status;
    res.set_content(body.constData(), size_t(body.size()), kJson);
}

} // namespace

struct HttpFront::Impl {
    Options options;
    Dispatcher dispatcher;
    httplib::Server server;

    std::mutex hookMutex;
    std::function<bool()> pingHook;

    std::mutex lifeMutex; // bind, start and stop
    std::thread thread;
    int port = -1;
    std::atomic<bool> serving{false};
    std::atomic<bool> stopRequested{false};
    bool serverStopped = false;

    void handleCall(const httplib::Request &req, httplib::Response &res);
    void serve();
};

void HttpFront::Impl::handleCall(const httplib::Request &req, httplib::Response &res)
{
    WireRequest request;
    try {
        request = decodeRequest(QByteArray(req.body.data(), qsizetype(req.body.size())));
    } catch (const RpcError &e) {
        answerError(res, 400, kProtocolClass, e.message());
        return;
    }
    try {
        checkCall(request);
        CallContext ctx;
        ctx.peerAddress = QString::fromStdString(req.remote_addr);
        ctx.peerPort = req.remote_port;
        ctx.authorization = QByteArray::fromStdString(req.get_header_value("Authorization"));
        const QByteArray body = encodeResponse(dispatcher(request, ctx));
        res.status = 200;
        for (const auto &[name, value] : ctx.answerHeaders)
            res.set_header(name.toStdString(), value.toStdString());
        res.set_content(body.constData(), size_t(body.size()), kJson);
    } catch (const Rejected &r) {
        answerError(res, r.status, r.className, r.message);
    } catch (const MethodError &e) {
        answerError(res, 200, e.className(), e.message());
    } catch (const DropConnection &) {
        // Announce more than is ever written; the provider's refusal closes the socket.
        res.status = 200;
        res.set_content_provider(size_t(1024), kJson, [](size_t offset, size_t, httplib::DataSink &sink) {
            if (offset == 0)
                sink.write("{\"result\":[", 11);
            return false;
        });
    } catch (const RawAnswer &raw) {
        res.status = raw.status;
        res.set_content(raw.body.constData(), size_t(raw.body.size()), kJson);
    } catch (const std::exception &e) {
        // Details stay in the server's log; the caller learns only that the call failed.
        qWarning("dovrek-appserver: %s failed: %s", qPrintable(request.method.left(100)), e.what());
        answerError(res, 500, QStringLiteral("EServerError"), QStringLiteral("Sunucuda beklenmeyen bir hata oluştu"));
    } catch (...) {
        qWarning("dovrek-appserver: %s failed with an unknown exception", qPrintable(request.method.left(100)));
        answerError(res, 500, QStringLiteral("EServerError"), QStringLiteral("Sunucuda beklenmeyen bir hata oluştu"));
    }
}

void HttpFront::Impl::serve()
{
    if (!stopRequested)
        server.listen_after_bind();
    serving = false;
}

HttpFront::HttpFront(Options options, Dispatcher dispatcher)
    : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
    d->dispatcher = std::move(dispatcher);
    auto &s = d->server;
    Impl *impl = d.get();

    const size_t threads = size_t(std::max(1, d->options.threads));
    s.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    s.set_keep_alive_max_count(size_t(std::max(1, d->options.keepAliveMaxCount)));
    s.set_keep_alive_timeout(std::max(1, d->options.keepAliveTimeoutSeconds));
    // Without it every keep-alive answer waits for the peer's delayed ACK (about 40 ms).
    s.set_tcp_nodelay(true);
    // The library's default adds SO_REUSEPORT, which lets a second server share our port unnoticed.
    s.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    s.set_payload_max_length(d->options.maxRequestBytes);
    s.set_read_timeout(std::max(1, d->options.readTimeoutSeconds));
    s.set_write_timeout(std::max(1, d->options.writeTimeoutSeconds));

    const std::string context = d->options.context.toStdString();
    s.Post(context + "call", [impl](const httplib::Request &req, httplib::Response &res) { impl->handleCall(req, res); });
    s.Get(context + "ping", [impl](const httplib::Request &, httplib::Response &res) {
        std::function<bool()> hook;
        {
            std::lock_guard lock(impl->hookMutex);
            hook = impl->pingHook;
        }
        const bool ready = !hook || hook();
        res.status = ready ? 200 : 503;
        res.set_content(ready ? "pong" : "not ready", "text/plain; charset=utf-8");
    });
    s.Get("/ip", [](const httplib::Request &req, httplib::Response &res) {
        res.set_content(req.remote_addr, "text/plain; charset=utf-8");
    });
    // Every refusal the library makes itself (unknown path, body too large) still carries an error body.
    s.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
        if (!res.body.empty() || res.content_provider_)
            return httplib::Server::HandlerResponse::Unhandled;
        const QString message = res.status == 413 ? QStringLiteral("İstek çok büyük")
                                                  : QStringLiteral("Geçersiz istek (HTTP %1)").arg(res.status);
        answerError(res, res.status, kProtocolClass, message);
        return httplib::Server::HandlerResponse::Handled;
    }));
    s.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        answerError(res, 500, QStringLiteral("EServerError"), QStringLiteral("Sunucuda beklenmeyen bir hata oluştu"));
    });
}

HttpFront::~HttpFront() { stop(); }

void HttpFront::setPingHook(std::function<bool()> hook)
{
    std::lock_guard lock(d->hookMutex);
    d->pingHook = std::move(hook);
}

bool HttpFront::bind()
{
    std::lock_guard lock(d->lifeMutex);
    if (d->port > 0)
        return true;
    if (d->stopRequested)
        return false;
    const std::string host = d->options.host.toStdString();
    if (d->options.port == 0) {
        const int p = d->server.bind_to_any_port(host);
        if (p <= 0)
            return false;
        d->port = p;
    } else {
        if (!d->server.bind_to_port(host, d->options.port))
            return false;
        d->port = d->options.port;
    }
    return true;
}

int HttpFront::port() const { return d->port; }

void HttpFront::start()
{
    if (!bind())
        throw std::runtime_error("cannot bind " + d->options.host.toStdString() + ":" + std::to_string(d->options.port));
    std::lock_guard lock(d->lifeMutex);
    if (d->thread.joinable() || d->serving || d->stopRequested)
        return;
    d->serving = true;
    d->thread = std::thread([impl = d.get()] { impl->serve(); });
    // Callers expect to be answered once start() returns.
    while (d->serving && !d->server.is_running())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void HttpFront::serveBlocking()
{
    if (!bind())
        throw std::runtime_error("cannot bind " + d->options.host.toStdString() + ":" + std::to_string(d->options.port));
    {
        std::lock_guard lock(d->lifeMutex);
        if (d->serving || d->stopRequested)
            return;
        d->serving = true;
    }
    d->serve();
}

void HttpFront::stop()
{
    std::lock_guard lock(d->lifeMutex);
    d->stopRequested = true;
    // The library ignores a stop that comes before its loop runs, so wait for the loop to exist.
    while (d->serving) {
        if (!d->serverStopped && d->server.is_running()) {
            d->server.stop();
            d->serverStopped = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (d->thread.joinable())
        d->thread.join();
}

} // namespace dovrek::server
