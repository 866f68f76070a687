#include "connection.h"

#include "httpclient.h"

#include "wire/codec.h"
#include "wire/wireerror.h"

namespace dovrek {

namespace {
const QString kHostName = QStringLiteral("HostName");
const QString kPort = QStringLiteral("Port");
const QString kContext = QStringLiteral("DatasnapContext");
const QString kAuthorities = QStringLiteral("CertificateAuthorities");
} // namespace

struct Connection::Transport {
    std::unique_ptr<httplib::Client> client;
};

Connection::Connection()
{
    m_params.insert(kPort, QStringLiteral("9090"));
    m_params.insert(kContext, QStringLiteral("datasnap/"));
    m_params.insert(QStringLiteral("CommunicationProtocol"), QStringLiteral("tcp/ip"));
}

Connection::~Connection() = default;

void Connection::setParam(const QString &name, const QString &value)
{
    m_params.insert(name, value);
    if (name == kHostName || name == kPort || name == kAuthorities) {
        // a new address needs a new transport
        m_transport.reset();
        m_connected = false;
    }
}

QString Connection::param(const QString &name) const { return m_params.value(name); }

QString Connection::context() const
{
    QString c = param(kContext);
    if (!c.startsWith(QLatin1Char('/')))
        c.prepend(QLatin1Char('/'));
    if (!c.endsWith(QLatin1Char('/')))
        c.append(QLatin1Char('/'));
    return c;
}

std::unique_ptr<Connection> Connection::clone() const
{
    auto c = std::make_unique<Connection>();
    c->m_params = m_params;
    c->m_connectTimeoutMs = m_connectTimeoutMs;
    c->m_readTimeoutMs = m_readTimeoutMs;
    return c;
}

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
    m_connected = false;
    auto &t = transport();
    const auto res = t.client->Get(QString(context() + QStringLiteral("ping")).toStdString());
    if (!res) {
        m_transport.reset();
        throwTransportError(res.error(), QStringLiteral("Sunucuya bağlanılamadı"), param(kAuthorities));
    }
    if (res->status != 200)
        throw ConnectionError(QStringLiteral("Sunucu hazır değil (HTTP %1)").arg(res->status));
    m_connected = true;
}

void Connection::close()
{
    if (m_transport)
        m_transport->client->stop();
    m_connected = false;
}

std::vector<WireValue> Connection::call(const QString &qualifiedMethod, const std::vector<WireValue> &params)
{
    if (!m_connected)
        throw ConnectionError(QStringLiteral("Bağlantı açık değil"));
    const QByteArray body = encodeRequest({qualifiedMethod, params});
    auto &t = transport();
    const auto res = t.client->Post(QString(context() + QStringLiteral("call")).toStdString(), body.constData(), size_t(body.size()),
                                    "application/json");
    if (!res) {
        m_connected = false;
        m_transport.reset();
        throwTransportError(res.error(), QStringLiteral("Sunucu ile bağlantı koptu"), param(kAuthorities));
    }
    const QByteArray answer = QByteArray::fromStdString(res->body);
    if (res->status != 200 && !answer.startsWith("{\"error\""))
        throw ProtocolError(QStringLiteral("Sunucu beklenmeyen bir yanıt verdi (HTTP %1)").arg(res->status));
    return decodeResponse(answer);
}

} // namespace dovrek
