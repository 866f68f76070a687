/*
 * Serves the application's HTTP(S) front on libmicrohttpd: RPC calls posted to the call path, a
 * ping, an address echo and optional pages. The daemon's event thread runs access(), which routes
 * a request by its head, feeds the body through a BodyReader, and then either queues an answer at
 * once or suspends the connection while a worker decodes, checks and dispatches the call.
 * Connection notifications keep a Conn per socket in a shared set, and a watchdog thread shuts
 * down sockets that overrun their phase's deadline. stop() quiesces the daemon, drains the workers
 * and queued answers, then ends the daemon and the watchdog.
 */
#include "httpfront.h"

#include "wire/catalogue.h"
#include "wire/wireerror.h"

#include <QFile>
#include <QThreadPool>

#include <microhttpd.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace dovrek::server {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char *kJson = "application/json; charset=utf-8";
constexpr const char *kText = "text/plain; charset=utf-8";

// The error class for a malformed or mismatched request, as opposed to an error raised by a
// method.
const QString kProtocolClass = QStringLiteral("EProtocolError");

// Thrown by checkCall and turned into an error answer with this HTTP status in answerCall.
struct Rejected {
    int status;
    QString className;
    QString message;
};

QString typeName(const WireValue &v)
{
    // A non-null object reports its wire class name. A null object, like every other value,
    // reports its type name.
    return v.type() == WireType::Object && !v.isNullObject() ? v.toObject()->className : wireTypeName(v.type());
}

// Refuses a call the catalogue does not describe before any handler sees it.
void checkCall(const WireRequest &request)
{
    // An unknown method is refused with 400 EMethodNotFound. The name is cut to 100 characters
    // before it is echoed.
    const MethodSpec *spec = findMethod(request.method);
    if (!spec)
        throw Rejected{400, QStringLiteral("EMethodNotFound"), QStringLiteral("Bilinmeyen sunucu metodu: %1").arg(request.method.left(100))};
    const int expected = spec->inputCount();
    // The loop below skips out parameters, so request.params is matched in order against the
    // remaining ones only.
    if (int(request.params.size()) != expected)
        throw Rejected{400, kProtocolClass,
                       QStringLiteral("%1 metodu %2 parametre bekler, %3 geldi").arg(spec->name).arg(expected).arg(request.params.size())};
    size_t i = 0;
    for (const MethodParam &p : spec->params) {
        if (p.out)
            continue;
        const WireValue &v = request.params[i++];
        // The wire type must match exactly. A non-null object must also carry the declared class
        // name, while a null object passes for any class.
        bool ok = v.type() == p.type;
        if (ok && p.type == WireType::Object && !v.isNullObject())
            ok = v.toObject()->className == p.className;
        if (!ok) {
            const QString want = p.type == WireType::Object ? p.className : wireTypeName(p.type);
            // i has already been advanced, so the position in the message counts from 1.
            throw Rejected{400, kProtocolClass,
                           QStringLiteral("%1 metodunun %2. parametresi (%3) %4 olmalı, %5 geldi")
                               .arg(spec->name)
                               .arg(i)
                               .arg(p.name, want, typeName(v).left(100))};
        }
    }
}

// One answer, ready to be queued on its connection.
struct Answer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = kJson;
    // Extra headers. queue() drops any pair whose name or value is empty or holds CR, LF or NUL.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    bool drop = false;  // announce more than is sent, then close
    bool close = false; // close the connection after the answer
    std::shared_ptr<QFile> file; // open, read from its start after the body: a large stream or a download
    // The number of file bytes sent after the body; attachFile sets it together with file.
    qint64 fileLength = 0;
};

// The body, then the file, read as the connection takes it: a large document never sits in memory.
struct BodyThenFile {
    // Owned by the MHD response and deleted by its free callback once the response is released.
    QByteArray body;
    std::shared_ptr<QFile> file;
    qint64 fileLength = 0;
};

// pos is the offset in the body and the file taken together. With a 100-byte body, pos 150 reads
// the file from byte 50. A seek happens only when the file is not already there, so sequential
// reads never seek.
ssize_t readBodyThenFile(void *cls, uint64_t pos, char *buf, size_t max)
{
    auto *a = static_cast<BodyThenFile *>(cls);
    const auto bodySize = uint64_t(a->body.size());
    if (pos < bodySize) {
        const size_t n = size_t(std::min<uint64_t>(max, bodySize - pos));
        std::memcpy(buf, a->body.constData() + pos, n);
        return ssize_t(n);
    }
    const qint64 at = qint64(pos - bodySize);
    // The file part ends at fileLength even if the file has grown since it was opened.
    if (at >= a->fileLength)
        return MHD_CONTENT_READER_END_OF_STREAM;
    if (a->file->pos() != at && !a->file->seek(at))
        return MHD_CONTENT_READER_END_WITH_ERROR;
    const qint64 n = a->file->read(buf, qint64(std::min<uint64_t>(max, uint64_t(a->fileLength - at))));
    // A file that shrank meanwhile cuts the answer rather than sending less than announced.
    return n > 0 ? ssize_t(n) : MHD_CONTENT_READER_END_WITH_ERROR;
}

// Opens the file an answer sends; false when it is missing or no longer has the announced length.
bool attachFile(Answer &a, const QString &path, qint64 length)
{
    // A length of -1 skips the size check, which page answers use. Streams pass the length they
    // were encoded with.
    auto f = std::make_shared<QFile>(path);
    if (!f->open(QIODevice::ReadOnly) || (length >= 0 && f->size() != length))
        return false;
    // The size read here is the size announced in the response.
    a.fileLength = f->size();
    a.file = std::move(f);
    return true;
}

// An error body in the default JSON content type. The connection stays open for keep-alive.
Answer errorAnswer(int status, const QString &className, const QString &message)
{
    Answer a;
    a.status = status;
    a.body = encodeError(className, message);
    return a;
}

// Refusals of the request itself close the connection: what follows on it cannot be trusted.
Answer refusal(int status, const QString &message)
{
    Answer a = errorAnswer(status, kProtocolClass, message);
    a.close = true;
    return a;
}

// 413 with a close, since the unread rest of the body would otherwise be taken as the next
// request.
Answer tooLarge() { return refusal(413, QStringLiteral("İstek çok büyük")); }

// A request body as it arrives: counted, inflated when it is compressed, and refused once it
// passes the limit, however it was framed (length, chunks) or coded.
class BodyReader {
public:
    enum class Coding { Identity, Gzip, Deflate };
    enum class State { Reading, TooLarge, Broken };

    // An identity body reserves at most `limit` bytes, however large the Content-Length.
    // windowBits 15 reads the zlib format, and adding 16 reads a gzip wrapper instead.
    BodyReader(Coding coding, size_t limit, size_t announced)
        : m_coding(coding)
        , m_limit(limit)
    {
        if (coding == Coding::Identity) {
            m_body.reserve(qsizetype(std::min(announced, limit)));
        } else {
            // A zeroed stream leaves zalloc, zfree and opaque null, so zlib uses its default
            // allocators.
            std::memset(&m_z, 0, sizeof m_z);
            // gzip, or the zlib format that "deflate" names
            if (inflateInit2(&m_z, coding == Coding::Gzip ? 15 + 16 : 15) != Z_OK)
                m_state = State::Broken;
            else
                m_zOpen = true;
        }
    }
    ~BodyReader()
    {
        if (m_zOpen)
            inflateEnd(&m_z);
    }
    BodyReader(const BodyReader &) = delete;
    BodyReader &operator=(const BodyReader &) = delete;

    State state() const { return m_state; }

    // Raw bytes are counted first, so the limit applies to the bytes on the wire as well as to the
    // inflated output below. After a failure, further chunks are ignored.
    void append(const char *data, size_t size)
    {
        if (m_state != State::Reading)
            return;
        m_raw += size;
        if (m_raw > m_limit) {
            fail(State::TooLarge);
            return;
        }
        if (m_coding == Coding::Identity) {
            m_body.append(data, qsizetype(size));
            return;
        }
        // Once the compressed stream has ended, any further chunk marks the body Broken.
        if (m_ended) { // bytes after the compressed stream
            fail(State::Broken);
            return;
        }
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        m_z.avail_in = uInt(size);
        // Output is inflated through a 64 KiB stack buffer and appended after each round.
        char out[64 * 1024];
        while (m_z.avail_in > 0 && !m_ended) {
            m_z.next_out = reinterpret_cast<Bytef *>(out);
            m_z.avail_out = sizeof out;
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress was possible this round, so it is not a failure.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                fail(State::Broken);
                return;
            }
            const size_t produced = sizeof out - m_z.avail_out;
            // With a 1 MiB limit, a 10 KiB gzip body that inflates to 2 MiB is refused as
            // TooLarge, although its raw size passed.
            if (size_t(m_body.size()) + produced > m_limit) {
                fail(State::TooLarge);
                return;
            }
            m_body.append(out, qsizetype(produced));
            m_ended = rc == Z_STREAM_END;
            // With no progress and no output, the loop stops and waits for the next chunk.
            if (rc == Z_BUF_ERROR && produced == 0)
                break;
        }
        // Leftover input in the same chunk after the stream's end also marks the body Broken.
        if (m_ended && m_z.avail_in > 0)
            fail(State::Broken);
    }

    // The whole body; a compressed one must have ended.
    bool finish() const { return m_state == State::Reading && (m_coding == Coding::Identity || m_ended); }
    // Moves the body out, leaving the reader empty, so it is taken once.
    QByteArray take() { return std::move(m_body); }

private:
    // A failed reader stays failed: append() returns early because the state is no longer Reading.
    void fail(State s)
    {
        m_state = s;
        m_body = QByteArray(); // from here on the rest of the body is only counted away
    }

    Coding m_coding;
    size_t m_limit;
    size_t m_raw = 0;
    QByteArray m_body;
    State m_state = State::Reading;
    z_stream m_z;
    // Set only when inflateInit2 succeeded, so the destructor never ends a stream that was never
    // initialised.
    bool m_zOpen = false;
    bool m_ended = false;
};

// What a connection is doing, for its deadline.
enum class Phase {
    Waiting,   // for a request (after the accept, or after an answer)
    Receiving, // the request line has come; the rest must follow before the deadline
    Working,   // a worker answers the call; no deadline
    Answering, // the answer is being sent
};

// One per socket, created on MHD_CONNECTION_NOTIFY_STARTED and deleted on NOTIFY_CLOSED. Its
// phase, deadline and cut are read and written under connMutex.
struct Conn {
    MHD_socket fd = MHD_INVALID_SOCKET;
    QString address;
    int port = 0;
    Phase phase = Phase::Waiting;
    Clock::time_point deadline;
    // Set once the watchdog has shut the socket down, so it is not shut down again.
    bool cut = false;
};

// One per HTTP request, created in access() when the head arrives and deleted in onCompleted. The
// working and answering flags keep Impl's counters in step, so each request is counted at most
// once in each.
struct Request {
    enum class Route { Call, Ping, Ip, Page, Unknown };
    Route route = Route::Unknown;
    Conn *conn = nullptr;
    std::unique_ptr<BodyReader> body;
    CallContext ctx;
    PageRequest page;
    Answer answer;
    bool answerReady = false;
    bool working = false;   // handed to a worker, not yet queued
    bool answering = false; // queued, not yet completed
};

// Only IPv4 and IPv6 addresses are converted. Any other family gives empty text and leaves *port
// unchanged.
QString addressText(const sockaddr *sa, int *port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (sa && sa->sa_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(sa);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        *port = ntohs(in->sin_port);
    } else if (sa && sa->sa_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(sa);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
        *port = ntohs(in6->sin6_port);
    }
    return QString::fromLatin1(text);
}

// An empty text is refused too, so no header without a name or value is added.
bool safeHeaderText(const QByteArray &s)
{
    for (char c : s)
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    return !s.isEmpty();
}

QByteArray headerValue(MHD_Connection *c, const char *name)
{
    const char *v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
    return v ? QByteArray(v) : QByteArray();
}

// The first read gets the 11-byte opening of a result array, and any later read ends with an
// error. MHD therefore aborts the connection short of the 1024 bytes announced.
ssize_t cutAnswer(void *, uint64_t pos, char *buf, size_t max)
{
    static constexpr char start[] = "{\"result\":[";
    if (pos == 0 && max >= sizeof start - 1) {
        std::memcpy(buf, start, sizeof start - 1);
        return ssize_t(sizeof start - 1);
    }
    return MHD_CONTENT_READER_END_WITH_ERROR;
}

} // namespace

// State shared by the event thread, the workers and the watchdog. hookMutex guards the hooks and
// the busy message, lifeMutex serialises bind, start and stop, and connMutex guards the connection
// set, the counters and the stop flags.
struct HttpFront::Impl {
    Options options;
    Dispatcher dispatcher;
    std::string callPath, pingPath;

    std::mutex hookMutex;
    std::function<bool()> pingHook;
    PageHandler pageHandler; // set before start, read by the workers
    QString busyMessage; // under hookMutex

    std::mutex lifeMutex; // bind, start and stop
    int listenFd = -1;
    int family = AF_INET;
    int port = -1;
    MHD_Daemon *daemon = nullptr;
    bool stopRequested = false;
    QThreadPool workers;

    // Connections, their phases and the counts stop() waits for.
    std::mutex connMutex;
    std::condition_variable connChanged;
    std::unordered_set<Conn *> conns;
    // Requests handed to workers and answers queued but not completed. stop() waits for both to
    // reach zero.
    int working = 0;
    int answering = 0;
    bool stopping = false;

    std::thread watchdog;
    bool watchdogStop = false; // under connMutex
    std::condition_variable watchdogWake;

    std::mutex stoppedMutex;
    std::condition_variable stoppedCv;
    bool stopped = false;

    // Each timeout is at least one second, even when it is configured as zero or negative.
    Clock::duration idle() const { return std::chrono::seconds(std::max(1, options.idleTimeoutSeconds)); }
    Clock::duration requestDeadline() const { return std::chrono::seconds(std::max(1, options.requestDeadlineSeconds)); }
    Clock::duration answerDeadline() const { return std::chrono::seconds(std::max(1, options.answerDeadlineSeconds)); }

    // Under connMutex.
    void enter(Conn *k, Phase phase)
    {
        k->phase = phase;
        const auto now = Clock::now();
        switch (phase) {
        case Phase::Waiting:
            // the request line too must come within the deadline once the idle time is used up
            k->deadline = now + idle() + requestDeadline();
            break;
        case Phase::Receiving:
            k->deadline = now + requestDeadline();
            break;
        case Phase::Working:
            // The deadline is left as it was; the watchdog skips Working connections, so it never
            // applies.
            break;
        case Phase::Answering:
            k->deadline = now + answerDeadline();
            break;
        }
    }

    // The Conn stored as socket context in onConnection, or null when MHD gives no info.
    static Conn *connOf(MHD_Connection *c)
    {
        const MHD_ConnectionInfo *info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
        return info ? static_cast<Conn *>(info->socket_context) : nullptr;
    }

    void watch();
    MHD_Result access(MHD_Connection *c, const char *url, const char *method, const char *upload, size_t *uploadSize,
        void **requestContext);
    void begin(MHD_Connection *c, const char *url, const char *method, Request &req);
    MHD_Result queue(MHD_Connection *c, Request &req);
    void submit(MHD_Connection *c, Request &req);
    Answer answerCall(const QByteArray &body, CallContext &ctx);
    Answer answerPage(MHD_Connection *c, Request &req);

    static void onConnection(void *cls, MHD_Connection *c, void **socketContext, MHD_ConnectionNotificationCode code);
    static void *onUri(void *cls, const char *uri, MHD_Connection *c);
    static void onCompleted(void *cls, MHD_Connection *c, void **requestContext, MHD_RequestTerminationCode code);
    static MHD_Result onAccess(void *cls, MHD_Connection *c, const char *url, const char *method, const char *version,
        const char *upload, size_t *uploadSize, void **requestContext);
};

void HttpFront::Impl::onConnection(void *cls, MHD_Connection *c, void **socketContext, MHD_ConnectionNotificationCode code)
{
    auto *impl = static_cast<Impl *>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        // Created and registered when MHD accepts the socket. Its address and port are copied into
        // each request's context later.
        auto *k = new Conn;
        if (const MHD_ConnectionInfo *fd = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD))
            k->fd = fd->connect_fd;
        if (const MHD_ConnectionInfo *peer = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
            k->address = addressText(peer->client_addr, &k->port);
        if (k->fd != MHD_INVALID_SOCKET) {
            // without it every keep-alive answer waits for the peer's delayed ACK (about 40 ms)
            int yes = 1;
            setsockopt(k->fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        }
        std::lock_guard lock(impl->connMutex);
        impl->enter(k, Phase::Waiting);
        // Entered with its Waiting deadline already set under the same lock, so the watchdog never
        // sees a Conn without a deadline.
        impl->conns.insert(k);
        *socketContext = k;
    } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
        // MHD closes the socket only after this, so the watchdog never cuts a reused descriptor.
        auto *k = static_cast<Conn *>(*socketContext);
        // Null when the start notification never stored a Conn.
        if (!k)
            return;
        {
            std::lock_guard lock(impl->connMutex);
            impl->conns.erase(k);
        }
        impl->connChanged.notify_all();
        // Deleted only after it has left the set under connMutex, so the watchdog cannot reach
        // freed memory.
        delete k;
        *socketContext = nullptr;
    }
}

// MHD calls this when the request line arrives, before the headers, which starts the shorter
// Receiving deadline. Its return value becomes the request context, so null lets access()
// recognise the head.
void *HttpFront::Impl::onUri(void *cls, const char *, MHD_Connection *c)
{
    auto *impl = static_cast<Impl *>(cls);
    if (Conn *k = connOf(c)) {
        std::lock_guard lock(impl->connMutex);
        impl->enter(k, Phase::Receiving);
    }
    return nullptr;
}

void HttpFront::Impl::onCompleted(void *cls, MHD_Connection *c, void **requestContext, MHD_RequestTerminationCode)
{
    auto *impl = static_cast<Impl *>(cls);
    auto *req = static_cast<Request *>(*requestContext);
    *requestContext = nullptr;
    {
        std::lock_guard lock(impl->connMutex);
        // Each flag undoes its own counter exactly once, whether the request finished normally or
        // was torn down.
        if (req && req->answering)
            --impl->answering;
        if (req && req->working) // only at shutdown; a working request's connection is suspended
            --impl->working;
        // The connection returns to Waiting for a possible keep-alive request.
        if (Conn *k = connOf(c))
            impl->enter(k, Phase::Waiting);
    }
    // Wakes stop(), which may be waiting for the counters to reach zero.
    impl->connChanged.notify_all();
    delete req;
}

MHD_Result HttpFront::Impl::onAccess(void *cls, MHD_Connection *c, const char *url, const char *method, const char *,
    const char *upload, size_t *uploadSize, void **requestContext)
{
    return static_cast<Impl *>(cls)->access(c, url, method, upload, uploadSize, requestContext);
}

// MHD calls this once for the head, once per body chunk with *uploadSize > 0, and once more with
// zero when the body is complete, including again after a resume.
MHD_Result HttpFront::Impl::access(MHD_Connection *c, const char *url, const char *method, const char *upload,
    size_t *uploadSize, void **requestContext)
{
    auto *req = static_cast<Request *>(*requestContext);
    if (!req) { // the head has arrived
        req = new Request;
        *requestContext = req;
        req->conn = connOf(c);
        begin(c, url, method, *req);
        // pings, refusals by the head alone: answered before any body is read
        return req->answerReady ? queue(c, *req) : MHD_YES;
    }
    if (*uploadSize > 0) {
        // Once an answer is ready, later chunks are not read but still marked consumed, so MHD
        // reaches the end of the request.
        if (req->body && !req->answerReady) {
            req->body->append(upload, *uploadSize);
            if (req->body->state() == BodyReader::State::TooLarge) {
                req->answer = tooLarge();
                req->answerReady = true;
            } else if (req->body->state() == BodyReader::State::Broken) {
                req->answer = refusal(400, QStringLiteral("Sıkıştırılmış istek okunamadı"));
                req->answerReady = true;
            }
        }
        *uploadSize = 0;
        return MHD_YES;
    }
    // the whole request is here
    if (req->answerReady)
        return queue(c, *req);
    // Guards against handing the same request to a worker twice.
    if (!req->working)
        submit(c, *req);
    return MHD_YES;
}

// Routes on the exact path and verb, fills the request context, and answers at once whatever needs
// no body: stopping, unknown routes, ping, the address echo and refused headers.
void HttpFront::Impl::begin(MHD_Connection *c, const char *url, const char *method, Request &req)
{
    const std::string_view path(url ? url : "");
    const std::string_view verb(method ? method : "");
    if (verb == "POST" && path == callPath)
        req.route = Request::Route::Call;
    else if (verb == "GET" && path == pingPath)
        req.route = Request::Route::Ping;
    else if (verb == "GET" && path == "/ip")
        req.route = Request::Route::Ip;
    else if (pageHandler && (verb == "GET" || verb == "POST") && path != callPath && path != pingPath && path != "/ip"
        && !path.starts_with(options.context.toStdString()))
        req.route = Request::Route::Page;

    if (req.conn) {
        req.ctx.peerAddress = req.conn->address;
        req.ctx.peerPort = req.conn->port;
    }
    {
        std::lock_guard lock(connMutex);
        // Checked after routing, so even a ping gets 503 with a close once stopping is set.
        if (stopping) {
            req.answer = errorAnswer(503, QStringLiteral("EServerStopping"), QStringLiteral("Sunucu kapanıyor"));
            req.answer.close = true;
            req.answerReady = true;
            return;
        }
    }

    switch (req.route) {
    case Request::Route::Unknown: {
        // A known path with the wrong verb gives 405 (for example GET on the call path), and
        // anything else gives 404.
        const bool known = path == callPath || path == pingPath || path == "/ip";
        const int status = known ? 405 : 404;
        req.answer = errorAnswer(status, kProtocolClass, QStringLiteral("Geçersiz istek (HTTP %1)").arg(status));
        req.answerReady = true;
        return;
    }
    case Request::Route::Ping: {
        // The hook is copied under the lock and run outside it, so a slow hook does not block
        // setPingHook or setBusy. A busy message answers 503 without running the hook.
        std::function<bool()> hook;
        {
            std::lock_guard lock(hookMutex);
            hook = pingHook;
            if (!busyMessage.isEmpty()) {
                req.answer = errorAnswer(503, kServerBusyClass, busyMessage);
                req.answerReady = true;
                return;
            }
        }
        // With no hook set, the server reports ready.
        const bool ready = !hook || hook();
        req.answer.status = ready ? 200 : 503;
        req.answer.body = ready ? QByteArray("pong") : QByteArray("not ready");
        req.answer.contentType = kText;
        req.answerReady = true;
        return;
    }
    case Request::Route::Ip:
        // The text of the peer's address, which is empty when no Conn was found.
        req.answer.body = req.ctx.peerAddress.toLatin1();
        req.answer.contentType = kText;
        req.answerReady = true;
        return;
    case Request::Route::Call:
        break;
    case Request::Route::Page:
        req.page.method = QByteArray(verb.data(), qsizetype(verb.size()));
        req.page.path = QString::fromUtf8(path.data(), qsizetype(path.size()));
        req.page.contentType = headerValue(c, MHD_HTTP_HEADER_CONTENT_TYPE);
        req.page.authorization = headerValue(c, MHD_HTTP_HEADER_AUTHORIZATION);
        req.page.peerAddress = req.ctx.peerAddress;
        MHD_get_connection_values(c, MHD_GET_ARGUMENT_KIND, [](void *cls, MHD_ValueKind, const char *key, const char *value) {
            auto *query = static_cast<std::vector<std::pair<QString, QString>> *>(cls);
            // At most 64 query pairs are kept; the rest are ignored.
            if (query->size() < 64)
                query->emplace_back(QString::fromUtf8(key ? key : ""), QString::fromUtf8(value ? value : ""));
            return MHD_YES;
        }, &req.page.query);
        if (verb == "GET") {
            // A GET page gets a reader with a zero limit, so any body byte turns it into 413.
            req.body = std::make_unique<BodyReader>(BodyReader::Coding::Identity, 0, 0);
            return;
        }
        {
            const QByteArray length = headerValue(c, MHD_HTTP_HEADER_CONTENT_LENGTH);
            // An unparsable length reads as 0 and passes here; the reader's kMaxPageBody limit
            // still applies to the bytes that actually arrive.
            const qulonglong n = length.trimmed().toULongLong();
            if (n > kMaxPageBody) {
                req.answer = tooLarge();
                req.answerReady = true;
                return;
            }
            req.body = std::make_unique<BodyReader>(BodyReader::Coding::Identity, kMaxPageBody, size_t(n));
        }
        return;
    }

    // Trimmed and lower-cased, so "GZIP " is read as gzip. Anything unknown is refused with 415
    // and a close.
    const QByteArray coding = headerValue(c, MHD_HTTP_HEADER_CONTENT_ENCODING).trimmed().toLower();
    BodyReader::Coding how;
    if (coding.isEmpty() || coding == "identity")
        how = BodyReader::Coding::Identity;
    else if (coding == "gzip" || coding == "x-gzip")
        how = BodyReader::Coding::Gzip;
    else if (coding == "deflate")
        how = BodyReader::Coding::Deflate;
    else {
        req.answer = refusal(415, QStringLiteral("Desteklenmeyen içerik kodlaması"));
        req.answerReady = true;
        return;
    }
    size_t announced = 0;
    const QByteArray length = headerValue(c, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (!length.isEmpty()) {
        bool ok = false;
        const qulonglong n = length.trimmed().toULongLong(&ok);
        // The announced length is refused early only when it parses. A bad one is treated as 0,
        // and the reader enforces the limit on the body as it arrives.
        if (ok && n > options.maxRequestBytes) {
            req.answer = tooLarge();
            req.answerReady = true;
            return;
        }
        announced = ok ? size_t(n) : 0;
    }
    req.body = std::make_unique<BodyReader>(how, options.maxRequestBytes, announced);
    // The Authorization header is carried into the call context only on the call route.
    req.ctx.authorization = headerValue(c, MHD_HTTP_HEADER_AUTHORIZATION);
}

// Runs on the final access() of a request whose answer is not yet ready. It checks, in order, a
// complete body, the busy message and stopping, and only then counts the request and hands it to a
// worker.
void HttpFront::Impl::submit(MHD_Connection *c, Request &req)
{
    // A compressed body that never reached its stream end lands here with 400 and a close.
    if (!req.body || !req.body->finish()) {
        req.answer = refusal(400, QStringLiteral("Sıkıştırılmış istek eksik"));
        req.answerReady = true;
        queue(c, req);
        return;
    }
    {
        std::lock_guard lock(hookMutex);
        if (!busyMessage.isEmpty()) {
            req.answer = errorAnswer(503, kServerBusyClass, busyMessage);
            req.answerReady = true;
            queue(c, req);
            return;
        }
    }
    {
        std::lock_guard lock(connMutex);
        if (stopping) {
            req.answer = errorAnswer(503, QStringLiteral("EServerStopping"), QStringLiteral("Sunucu kapanıyor"));
            req.answer.close = true;
            req.answerReady = true;
        } else {
            // Counted under the same lock as the stopping check, so stop() either refuses this
            // request or waits for it.
            req.working = true;
            ++working;
            if (req.conn)
                enter(req.conn, Phase::Working);
        }
    }
    if (!req.working) {
        queue(c, req);
        return;
    }
    // Suspended before the worker starts, so MHD makes no further access() call on this request
    // until the worker resumes it.
    MHD_suspend_connection(c);
    Request *r = &req;
    workers.start([this, c, r] {
        // The worker fills in the answer; after the resume, access() sees answerReady and queues
        // it on the event thread.
        r->answer = r->route == Request::Route::Page ? answerPage(c, *r) : answerCall(r->body->take(), r->ctx);
        r->answerReady = true;
        // From here on the event thread owns the request again.
        MHD_resume_connection(c);
    });
}

// Builds the MHD response for one of three kinds: a deliberately cut answer, a body streamed ahead
// of a file, or a buffer the response owns. It then moves the request from Working to Answering.
MHD_Result HttpFront::Impl::queue(MHD_Connection *c, Request &req)
{
    Answer &a = req.answer;
    MHD_Response *response = nullptr;
    if (a.drop) {
        response = MHD_create_response_from_callback(1024, 1024, &cutAnswer, nullptr, nullptr);
    } else if (a.file) {
        auto *parts = new BodyThenFile{std::move(a.body), std::move(a.file), a.fileLength};
        // The announced size is body plus file, read in 64 KiB blocks. parts is freed by the
        // response's callback, or here if the response could not be created.
        response = MHD_create_response_from_callback(uint64_t(parts->body.size()) + uint64_t(parts->fileLength), 64 * 1024,
            &readBodyThenFile, parts, [](void *cls) { delete static_cast<BodyThenFile *>(cls); });
        if (!response)
            delete parts;
    } else {
        auto *body = new QByteArray(std::move(a.body));
        // The body moves to the heap and is freed by the response when MHD releases it, so it
        // outlives this call.
        response = MHD_create_response_from_buffer_with_free_callback_cls(size_t(body->size()), body->data(),
            [](void *cls) { delete static_cast<QByteArray *>(cls); }, body);
        if (!response)
            delete body;
    }
    // Returning MHD_NO makes MHD close the connection. The request stays counted as working until
    // onCompleted.
    if (!response)
        return MHD_NO;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, a.contentType.constData());
    for (const auto &[name, value] : a.headers)
        if (safeHeaderText(name) && safeHeaderText(value))
            MHD_add_response_header(response, name.constData(), value.constData());
    if (a.close)
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(c, unsigned(a.status), response);
    // MHD keeps its own reference to a queued response, so this releases only the local one.
    MHD_destroy_response(response);
    {
        std::lock_guard lock(connMutex);
        // Queuing ends the worker phase whether or not queuing succeeded.
        if (req.working) {
            req.working = false;
            --working;
        }
        // Only a queued answer counts as answering; onCompleted undoes it.
        if (queued == MHD_YES) {
            req.answering = true;
            ++answering;
            if (req.conn)
                enter(req.conn, Phase::Answering);
        }
    }
    connChanged.notify_all();
    return queued;
}

// The call and ping paths are the context followed by "call" and "ping", so a context of "/api/"
// gives "/api/call". An expiry of -1 keeps idle worker threads alive.
HttpFront::HttpFront(Options options, Dispatcher dispatcher)
    : d(std::make_unique<Impl>())
{
    d->options = std::move(options);
    d->dispatcher = std::move(dispatcher);
    d->callPath = QString(d->options.context + QStringLiteral("call")).toStdString();
    d->pingPath = QString(d->options.context + QStringLiteral("ping")).toStdString();
    d->workers.setMaxThreadCount(std::max(1, d->options.threads));
    d->workers.setExpiryTimeout(-1);
}

// Maps each outcome to an answer. Undecodable bodies get 400 with the protocol class, Rejected
// gets its own status, MethodError gets 200 with an error body, DropConnection gets a cut answer,
// RawAnswer is sent as given, and anything else gets a logged 500.
Answer HttpFront::Impl::answerCall(const QByteArray &body, CallContext &ctx)
{
    WireRequest request;
    try {
        request = decodeRequest(body);
    } catch (const RpcError &e) {
        return errorAnswer(400, kProtocolClass, e.message());
    } catch (const std::exception &) {
        return errorAnswer(400, kProtocolClass, QStringLiteral("İstek okunamadı"));
    }
    Answer a;
    try {
        checkCall(request);
        EncodedAnswer encoded = encodeAnswer(dispatcher(request, ctx));
        a.body = std::move(encoded.body);
        // A stream whose file is missing or has changed length becomes a logged 500 rather than a
        // short response.
        if (encoded.file && !attachFile(a, encoded.file->path, encoded.file->length))
            throw std::runtime_error("the file of a stream cannot be read: " + encoded.file->path.toStdString());
        // Headers set by the method are sent only on success; error answers carry none of them.
        a.headers = std::move(ctx.answerHeaders);
    } catch (const Rejected &r) {
        a = errorAnswer(r.status, r.className, r.message);
    } catch (const MethodError &e) {
        // A method's own error is a normal HTTP 200 answer carrying the error, unlike protocol and
        // server failures.
        a = errorAnswer(200, e.className(), e.message());
    } catch (const DropConnection &) {
        a.drop = true;
    } catch (const RawAnswer &raw) {
        a.status = raw.status;
        // A raw answer keeps the default JSON content type and adds no headers.
        a.body = raw.body;
    } catch (const std::exception &e) {
        // Details stay in the server's log; the caller learns only that the call failed.
        qWarning("dovrek-appserver: %s failed: %s", qPrintable(request.method.left(100)), e.what());
        a = errorAnswer(500, QStringLiteral("EServerError"), QStringLiteral("Sunucuda beklenmeyen bir hata oluştu"));
    } catch (...) {
        qWarning("dovrek-appserver: %s failed with an unknown exception", qPrintable(request.method.left(100)));
        a = errorAnswer(500, QStringLiteral("EServerError"), QStringLiteral("Sunucuda beklenmeyen bir hata oluştu"));
    }
    return a;
}

// A missing page file becomes a plain-text 404. The three fixed headers are added to every answer
// that did not throw, after the handler's own. An exception becomes a plain-text 500 with none of
// those headers.
Answer HttpFront::Impl::answerPage(MHD_Connection *, Request &req)
{
    Answer a;
    req.page.body = req.body->take();
    try {
        PageAnswer p = pageHandler(req.page);
        a.status = p.status;
        a.body = std::move(p.body);
        a.contentType = std::move(p.contentType);
        if (!p.file.isEmpty() && !attachFile(a, p.file, -1)) {
            a.status = 404;
            a.contentType = kText;
            a.body = "Dosya bulunamadı";
        }
        for (auto &h : p.headers)
            a.headers.push_back(std::move(h));
        a.headers.emplace_back("Cache-Control", "no-store");
        a.headers.emplace_back("X-Content-Type-Options", "nosniff");
        a.headers.emplace_back("Content-Security-Policy", "default-src 'self'; style-src 'self' 'unsafe-inline'; frame-ancestors 'none'");
    } catch (const std::exception &e) {
        qWarning("dovrek-appserver: page %s failed: %s", qPrintable(req.page.path.left(100)), e.what());
        a.status = 500;
        a.contentType = kText;
        a.body = "Sunucuda beklenmeyen bir hata oluştu";
    }
    return a;
}

// Holds connMutex except while waiting, and wakes every 200 ms or on stop. Each pass shuts down
// the socket of every connection that is past its deadline, not Working and not yet cut.
void HttpFront::Impl::watch()
{
    std::unique_lock lock(connMutex);
    while (!watchdogStop) {
        watchdogWake.wait_for(lock, std::chrono::milliseconds(200));
        const auto now = Clock::now();
        for (Conn *k : conns) {
            if (k->phase == Phase::Working || k->cut || now < k->deadline)
                continue;
            // The event thread sees the end of the stream and closes the connection itself.
            ::shutdown(k->fd, SHUT_RDWR);
            k->cut = true;
        }
    }
}

// Stopping drains the workers before the members they use are destroyed.
HttpFront::~HttpFront() { stop(); }

// A non-empty message makes pings and newly submitted calls answer 503 with it. An empty message
// clears it. Calls already with a worker are not affected.
void HttpFront::setBusy(const QString &message)
{
    std::lock_guard lock(d->hookMutex);
    d->busyMessage = message;
}

void HttpFront::setPingHook(std::function<bool()> hook)
{
    std::lock_guard lock(d->hookMutex);
    d->pingHook = std::move(hook);
}

void HttpFront::setPageHandler(PageHandler handler)
{
    std::lock_guard lock(d->hookMutex);
    d->pageHandler = std::move(handler);
}

// Idempotent once bound, and refused after stop(). It tries each resolved address until one binds
// and listens. Reading the port back with getsockname means a configured port of 0 reports the
// port the system chose.
bool HttpFront::bind()
{
    std::lock_guard lock(d->lifeMutex);
    if (d->listenFd >= 0)
        return true;
    if (d->stopRequested)
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // With an empty host, AI_PASSIVE resolves to the wildcard addresses. AI_NUMERICSERV matches
    // the numeric port string.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const std::string host = d->options.host.toStdString();
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), std::to_string(d->options.port).c_str(), &hints, &found) != 0)
        return false;
    for (addrinfo *ai = found; ai && d->listenFd < 0; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0)
            continue;
        // Not SO_REUSEPORT: a second server must not share our port unnoticed.
        int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // An IPv6 socket takes IPv6 only, so it does not also claim the IPv4 port.
        if (ai->ai_family == AF_INET6)
            setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
        // The backlog is at least 128, whatever is configured.
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, std::max(128, d->options.listenBacklog)) != 0) {
            ::close(fd);
            continue;
        }
        sockaddr_storage bound{};
        socklen_t len = sizeof bound;
        getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &len);
        d->family = ai->ai_family;
        d->port = ai->ai_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port)
                                            : ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
        d->listenFd = fd;
    }
    freeaddrinfo(found);
    return d->listenFd >= 0;
}

// -1 until bind() has succeeded.
int HttpFront::port() const { return d->port; }

int HttpFront::openConnections() const
{
    std::lock_guard lock(d->connMutex);
    return int(d->conns.size());
}

bool HttpFront::tlsAvailable() { return MHD_is_feature_supported(MHD_FEATURE_TLS) == MHD_YES; }

// Binds if that is still needed, then starts the daemon at most once. It does nothing after stop()
// has been requested.
void HttpFront::start()
{
    if (!bind())
        throw std::runtime_error("cannot bind " + d->options.host.toStdString() + ":" + std::to_string(d->options.port));
    std::lock_guard lock(d->lifeMutex);
    if (d->daemon || d->stopRequested)
        return;
    const Options &o = d->options;
    const bool tls = !o.tlsCertificate.isEmpty() && !o.tlsKey.isEmpty();
    if (tls && !tlsAvailable())
        throw std::runtime_error("this build of libmicrohttpd has no TLS");
    // MHD reads the PEM texts as C strings.
    const QByteArray cert = o.tlsCertificate + '\0';
    const QByteArray key = o.tlsKey + '\0';
    // MHD runs its own epoll thread; suspend and resume are what submit() needs.
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    if (d->family == AF_INET6)
        flags |= MHD_USE_IPv6;
    if (tls)
        flags |= MHD_USE_TLS;
    std::vector<MHD_OptionItem> items{
        {MHD_OPTION_LISTEN_SOCKET, d->listenFd, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, std::max(1, o.maxConnections), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, std::max(1, o.maxConnectionsPerAddress), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, std::max(1, o.idleTimeoutSeconds), nullptr},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Impl::onConnection), d.get()},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Impl::onCompleted), d.get()},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&Impl::onUri), d.get()},
    };
    if (tls) {
        items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char *>(cert.constData())});
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char *>(key.constData())});
        // Only TLS 1.2 and 1.3 are offered.
        items.push_back({MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char *>("NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2")});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});
    // MHD takes the socket that is already bound and listening. Every callback gets the Impl as
    // its context.
    d->daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Impl::onAccess, d.get(), MHD_OPTION_ARRAY, items.data(),
        MHD_OPTION_END);
    if (!d->daemon)
        throw std::runtime_error(tls ? "cannot start the HTTPS front (certificate or key unusable?)" : "cannot start the HTTP front");
    {
        std::lock_guard connLock(d->connMutex);
        // Cleared under connMutex before the thread starts, so the watchdog's loop condition is
        // read consistently.
        d->watchdogStop = false;
    }
    d->watchdog = std::thread([impl = d.get()] { impl->watch(); });
}

// Returns only after stop() has completed on another thread.
void HttpFront::serveBlocking()
{
    start();
    std::unique_lock lock(d->stoppedMutex);
    d->stoppedCv.wait(lock, [this] { return d->stopped; });
}

// The order matters. New requests are refused first, the daemon is quiesced, the workers are
// drained so no connection stays suspended, and the queued answers are given up to 5 s. Only then
// are the daemon, the watchdog and the listening socket shut down.
void HttpFront::stop()
{
    std::lock_guard lock(d->lifeMutex);
    d->stopRequested = true;
    {
        std::lock_guard connLock(d->connMutex);
        d->stopping = true;
    }
    if (d->daemon) {
        MHD_quiesce_daemon(d->daemon); // no new connections from here on
        // Every call handed to a worker answers, so no connection stays suspended ...
        d->workers.waitForDone();
        {
            // ... and its answer goes out before the connections close.
            std::unique_lock connLock(d->connMutex);
            // After 5 s the daemon is stopped anyway, ending connections whose answers are still
            // being sent.
            d->connChanged.wait_for(connLock, std::chrono::seconds(5), [this] { return d->working == 0 && d->answering == 0; });
        }
        MHD_stop_daemon(d->daemon);
        d->daemon = nullptr;
    }
    if (d->watchdog.joinable()) {
        {
            std::lock_guard connLock(d->connMutex);
            d->watchdogStop = true;
        }
        d->watchdogWake.notify_all();
        d->watchdog.join();
    }
    if (d->listenFd >= 0) {
        ::close(d->listenFd);
        // Also closes a socket that was bound but never handed to a started daemon.
        d->listenFd = -1;
    }
    {
        std::lock_guard stoppedLock(d->stoppedMutex);
        // Wakes serveBlocking().
        d->stopped = true;
    }
    d->stoppedCv.notify_all();
}

} // namespace dovrek::server
