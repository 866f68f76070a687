/*
 * Talks to the application server over HTTP. Parameters live in a name-to-value map, and the HTTP
 * client is built on first use from host, port and CA file. Credentials, the sign-in request and
 * the session token sit in a Session that clones share. open() must succeed before call() or
 * callStreaming(), which post the encoded request to the context's "call" path with the session as
 * bearer authorization; on a session-expired answer the stored sign-in is posted once more and the
 * call repeated. A transport failure drops the client and clears the connected flag, so later
 * calls are refused until open() runs again.
 */
#include "connection.h"

#include "httpclient.h"

#include "wire/auth.h"
#include "wire/catalogue.h"
#include "wire/codec.h"
#include "wire/wireerror.h"

#include <mutex>
#include <optional>

namespace dovrek {

namespace {
// HostName has no default, so transport() throws until it is set.
const QString kHostName = QStringLiteral("HostName");
const QString kPort = QStringLiteral("Port");
const QString kContext = QStringLiteral("DatasnapContext");
const QString kAuthorities = QStringLiteral("CertificateAuthorities");
} // namespace

struct Connection::Transport {
    std::unique_ptr<httplib::Client> client;
};

// What clones share: the credentials, the sign-in call to repeat and the session it brought.
struct Connection::Session {
    // Guards credentials, signInBody and token; it is mutable so the const currentToken can lock
    // it.
    mutable std::mutex mutex;
    // Empty until setCredentials. Without it the sign-in goes without an Authorization header and
    // renewSession gives up.
    std::optional<Credentials> credentials;
    // The encoded sign-in request as signIn last sent it; renewSession repeats it byte for byte
    // and refuses while it is empty.
    QByteArray signInBody;
    // The session header of the last sign-in or renewal, possibly empty; an empty token makes
    // calls go without Authorization.
    QByteArray token;
    std::mutex renewal; // one renewal at a time; the others then use its session

    QByteArray currentToken() const
    {
        std::lock_guard lock(mutex);
        return token;
    }
};

struct Connection::Reply {
    QByteArray body;
    QByteArray session; // the session header of the answer
};

Connection::Connection()
    : m_session(std::make_shared<Session>())
{
    m_params.insert(kPort, QStringLiteral("9090"));
    m_params.insert(kContext, QStringLiteral("datasnap/"));
    m_params.insert(QStringLiteral("CommunicationProtocol"), QStringLiteral("tcp/ip"));
}

Connection::~Connection() = default;

void Connection::setParam(const QString &name, const QString &value)
{
    m_params.insert(name, value);
    // Clearing m_connected makes call() refuse until open() proves the new address. Other names,
    // such as the context, take effect on the next request because they are read each time.
    if (name == kHostName || name == kPort || name == kAuthorities) {
        // a new address needs a new transport
        m_transport.reset();
        m_connected = false;
    }
}

QString Connection::param(const QString &name) const { return m_params.value(name); }

// Wraps the context in slashes so paths join as context + "ping": "datasnap/" becomes
// "/datasnap/", and an empty context becomes "/".
QString Connection::context() const
{
    QString c = param(kContext);
    if (!c.startsWith(QLatin1Char('/')))
        c.prepend(QLatin1Char('/'));
    if (!c.endsWith(QLatin1Char('/')))
        c.append(QLatin1Char('/'));
    return c;
}

// The clone gets no transport and m_connected false, so it must open() itself. The Session pointer
// is shared, so a sign-in or renewal through either connection is seen by both.
std::unique_ptr<Connection> Connection::clone() const
{
    auto c = std::make_unique<Connection>();
    c->m_params = m_params;
    c->m_connectTimeoutMs = m_connectTimeoutMs;
    c->m_readTimeoutMs = m_readTimeoutMs;
    c->m_session = m_session;
    return c;
}

// Clears the shared Session, so every clone loses its session too and renewSession cannot repeat
// the old sign-in.
void Connection::setCredentials(const QString &user, const QString &password)
{
    std::lock_guard lock(m_session->mutex);
    m_session->credentials = Credentials{user, password};
    m_session->signInBody.clear();
    m_session->token.clear();
}

QByteArray Connection::sessionToken() const { return m_session->currentToken(); }

Connection::Transport &Connection::transport()
{
    if (!m_transport) {
        const QString host = hostName().trimmed();
        if (host.isEmpty())
            throw ConnectionError(QStringLiteral("Sunucu adresi verilmedi"));
        const QString url = host + QLatin1Char(':') + QString::number(port());
        auto client = makeHttpClient(url, param(kAuthorities));
        if (!client)
            throw ConnectionError(QStringLiteral("Geçersiz sunucu adresi: %1").arg(url));
        m_transport = std::make_unique<Transport>();
        m_transport->client = std::move(client);
        auto &c = *m_transport->client;
        // Keep-alive reuses one socket across calls. The timeouts are read only here, so later
        // setters reach the client only after it is rebuilt.
        c.set_keep_alive(true);
        c.set_tcp_nodelay(true);
        c.set_connection_timeout(std::chrono::milliseconds(m_connectTimeoutMs));
        c.set_read_timeout(std::chrono::milliseconds(m_readTimeoutMs));
        c.set_write_timeout(std::chrono::milliseconds(m_readTimeoutMs));
    }
    return *m_transport;
}

void Connection::open()
{
    // Cleared first, so any exception below leaves the connection closed.
    m_connected = false;
    auto &t = transport();
    const auto res = t.client->Get(QString(context() + QStringLiteral("ping")).toStdString());
    if (!res) {
        // The client is dropped so the next open() starts from a fresh one.
        m_transport.reset();
        throwTransportError(res.error(), QStringLiteral("Sunucuya bağlanılamadı"), param(kAuthorities));
    }
    if (res->status != 200) {
        // A server that says why it cannot serve yet is heard in its own words.
        try {
            // Decoding is done only for its exception. A ServerError of kServerBusyClass
            // propagates as is; any other error, or a body that decodes cleanly, ends in the
            // ConnectionError below.
            decodeResponse(QByteArray::fromStdString(res->body));
        } catch (const ServerError &e) {
            if (e.className() == kServerBusyClass)
                throw;
        } catch (const RpcError &) {
        }
        throw ConnectionError(QStringLiteral("Sunucu hazır değil (HTTP %1)").arg(res->status));
    }
    m_connected = true;
}

void Connection::close()
{
    // Stops the client but keeps it, so a later open() reuses the same transport object.
    if (m_transport)
        m_transport->client->stop();
    m_connected = false;
}

Connection::Reply Connection::post(const QByteArray &body, const QByteArray &authorization)
{
    auto &t = transport();
    httplib::Headers headers;
    if (!authorization.isEmpty())
        headers.emplace("Authorization", authorization.toStdString());
    const auto res = t.client->Post(QString(context() + QStringLiteral("call")).toStdString(), headers, body.constData(),
                                    size_t(body.size()), "application/json");
    if (!res) {
        m_connected = false;
        m_transport.reset();
        throwTransportError(res.error(), QStringLiteral("Sunucu ile bağlantı koptu"), param(kAuthorities));
    }
    Reply reply{QByteArray::fromStdString(res->body), QByteArray::fromStdString(res->get_header_value(kSessionHeader))};
    // A non-200 answer whose body starts as a JSON error object is returned, so decodeResponse can
    // raise the server's ServerError. A 200 body is returned unchecked.
    if (res->status != 200 && !reply.body.startsWith("{\"error\""))
        throw ProtocolError(QStringLiteral("Sunucu beklenmeyen bir yanıt verdi (HTTP %1)").arg(res->status));
    return reply;
}

// The sign-in call carries the credentials and brings the session; it is kept to be repeated
// when the session expires.
std::vector<WireValue> Connection::signIn(const QByteArray &body)
{
    QByteArray authorization;
    {
        std::lock_guard lock(m_session->mutex);
        // Recorded before posting, so even a sign-in that fails leaves the request renewSession
        // will repeat.
        m_session->signInBody = body;
        if (m_session->credentials)
            authorization = basicAuthorization(*m_session->credentials);
    }
    const Reply reply = post(body, authorization);
    {
        std::lock_guard lock(m_session->mutex);
        // Stored whatever the header says, empty included, and before decodeResponse can raise the
        // server's error.
        m_session->token = reply.session;
    }
    return decodeResponse(reply.body);
}

// Signs in again once for calls that found expiredToken expired; true when a session other than
// expiredToken is held afterwards.
bool Connection::renewSession(const QByteArray &expiredToken)
{
    // Serializes renewals across clones. Two calls fail with token T; the first posts the sign-in
    // and stores T2. The second then finds T2 ≠ T and returns true without posting, and both
    // repeat with T2.
    std::lock_guard renewal(m_session->renewal);
    QByteArray body, authorization;
    {
        std::lock_guard lock(m_session->mutex);
        if (m_session->token != expiredToken)
            return !m_session->token.isEmpty(); // renewed meanwhile by another call
        if (!m_session->credentials || m_session->signInBody.isEmpty())
            return false;
        body = m_session->signInBody;
        authorization = basicAuthorization(*m_session->credentials);
    }
    // Posted outside the session lock so token readers are not blocked. The body is not decoded;
    // success is judged only by a non-empty session header.
    const Reply reply = post(body, authorization);
    std::lock_guard lock(m_session->mutex);
    m_session->token = reply.session;
    return !reply.session.isEmpty();
}

// The answer's first line is at most this long before its stream; a longer one is refused.
constexpr qsizetype kMaxStreamedHead = 1024 * 1024;

std::vector<WireValue> Connection::postStreaming(const QByteArray &body, const QByteArray &authorization,
                                                 const StreamSink &sink, bool *started)
{
    auto &t = transport();
    httplib::Request req;
    req.method = "POST";
    req.path = QString(context() + QStringLiteral("call")).toStdString();
    if (!authorization.isEmpty())
        req.headers.emplace("Authorization", authorization.toStdString());
    req.headers.emplace("Content-Type", "application/json");
    req.body.assign(body.constData(), size_t(body.size()));

    QByteArray head;      // the first line, and the whole of an error answer
    bool inStream = false;
    // expected is the stream length the first line announces; received counts stream bytes passed
    // on and must never exceed it.
    qint64 expected = 0, received = 0;
    std::vector<WireValue> values;
    // The library's callback can only answer true or false, so an exception raised inside it is
    // kept here and rethrown after send returns.
    std::exception_ptr failure;
    int status = 0;
    // Runs before any body bytes arrive, so the receiver knows the status when it meets the first
    // line.
    req.response_handler = [&](const httplib::Response &r) {
        status = r.status;
        return true;
    };
    req.content_receiver = [&](const char *data, size_t n, uint64_t, uint64_t) {
        try {
            if (!inStream) {
                const qsizetype before = head.size();
                head.append(data, qsizetype(n));
                const qsizetype nl = head.indexOf('\n', before);
                if (nl < 0) {
                    if (head.size() > kMaxStreamedHead)
                        throw ProtocolError(QStringLiteral("Sunucu beklenmeyen bir yanıt verdi"));
                    return true;
                }
                if (status != 200 || head.startsWith("{\"error\""))
                    return true; // an error answer is read whole and raised below
                // The bytes after the newline are copied before truncation; data then points into
                // this copy, which lives until the lambda returns.
                const QByteArray rest = head.mid(nl + 1);
                head.truncate(nl + 1);
                values = decodeResponse(head, &expected);
                inStream = true;
                *started = true;
                if (sink.head && !sink.head(values, expected))
                    return false;
                data = rest.constData();
                n = size_t(rest.size());
                if (n == 0)
                    return true;
                // Too many bytes is an error: with expected 100 and received 90, a 20-byte block
                // fails because 20 > 10.
                if (qint64(n) > expected - received)
                    throw ProtocolError(QStringLiteral("The answer carries bytes no stream announced"));
                received += qint64(n);
                return !sink.bytes || sink.bytes(data, n);
            }
            if (qint64(n) > expected - received)
                throw ProtocolError(QStringLiteral("The answer carries bytes no stream announced"));
            received += qint64(n);
            return !sink.bytes || sink.bytes(data, n);
        } catch (...) {
            failure = std::current_exception();
            return false;
        }
    };
    httplib::Response res;
    httplib::Error error = httplib::Error::Success;
    const bool ok = t.client->send(req, res, error);
    if (failure)
        std::rethrow_exception(failure);
    if (!ok) {
        m_connected = false;
        m_transport.reset();
        if (error == httplib::Error::Canceled)
            throw ConnectionError(QStringLiteral("Aktarım durduruldu"));
        throwTransportError(error, QStringLiteral("Sunucu ile bağlantı koptu"), param(kAuthorities));
    }
    // The first line never completed. A non-200 answer without an error body is a ProtocolError,
    // and an error body raises the server's error. Anything that still decodes is reported as
    // truncated, since no stream followed.
    if (!inStream) {
        if (status != 200 && !head.startsWith("{\"error\""))
            throw ProtocolError(QStringLiteral("Sunucu beklenmeyen bir yanıt verdi (HTTP %1)").arg(status));
        decodeResponse(head, &expected); // raises the server's error, or says what is wrong
        throw ProtocolError(QStringLiteral("the answer is truncated"));
    }
    // Fewer bytes than announced means the connection broke mid-stream. More cannot arrive,
    // because each block was checked.
    if (received != expected) {
        m_connected = false;
        m_transport.reset();
        throw ConnectionError(QStringLiteral("Sunucu ile bağlantı koptu"));
    }
    return values;
}

std::vector<WireValue> Connection::callStreaming(const QString &qualifiedMethod, const std::vector<WireValue> &params,
                                                 const StreamSink &sink)
{
    if (!m_connected)
        throw ConnectionError(QStringLiteral("Bağlantı açık değil"));
    const QByteArray body = encodeRequest({qualifiedMethod, params});
    const auto bearer = [](const QByteArray &token) { return token.isEmpty() ? QByteArray() : bearerAuthorization(token); };
    // Taken before the call so renewSession can tell whether another call renewed the session in
    // between.
    const QByteArray token = m_session->currentToken();
    bool started = false;
    try {
        return postStreaming(body, bearer(token), sink, &started);
    } catch (const ServerError &e) {
        // Only an expiry raised before the head was handed on is retried.
        if (started || e.className() != kSessionExpiredClass || !renewSession(token))
            throw;
    }
    return postStreaming(body, bearer(m_session->currentToken()), sink, &started);
}

std::vector<WireValue> Connection::call(const QString &qualifiedMethod, const std::vector<WireValue> &params)
{
    if (!m_connected)
        throw ConnectionError(QStringLiteral("Bağlantı açık değil"));
    const QByteArray body = encodeRequest({qualifiedMethod, params});
    // The sign-in goes through signIn, which records it and its session; it is never retried on
    // expiry.
    if (qualifiedMethod == kServerClass + QLatin1Char('.') + kSignInMethod)
        return signIn(body);
    const auto bearer = [](const QByteArray &token) { return token.isEmpty() ? QByteArray() : bearerAuthorization(token); };
    const QByteArray token = m_session->currentToken();
    try {
        return decodeResponse(post(body, bearer(token)).body);
    } catch (const ServerError &e) {
        if (e.className() != kSessionExpiredClass || !renewSession(token))
            throw;
    }
    // Repeated once with the renewed token; a second expiry reaches the caller.
    return decodeResponse(post(body, bearer(m_session->currentToken())).body);
}

} // namespace dovrek
