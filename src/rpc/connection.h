#pragma once

#include "wire/wirevalue.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace dovrek {

// A connection to the application server: host, port and context, cloneable, opened by a real
// round trip. One connection belongs to one thread at a time; workers use their own clone.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Settings by name, as the program sets them: "HostName", "Port", "DatasnapContext".
    // A HostName with a scheme ("https://host") selects the transport; plain names mean http.
    // "CertificateAuthorities": a PEM file whose authorities alone verify an https server
    // (empty: the system's).
    void setParam(const QString &name, const QString &value);
    QString param(const QString &name) const;
    QString hostName() const { return param(QStringLiteral("HostName")); }
    int port() const { return param(QStringLiteral("Port")).toInt(); }
    QString context() const;

    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    void setReadTimeoutMs(int ms) { m_readTimeoutMs = ms; }

    // Same settings and the same session, not connected.
    std::unique_ptr<Connection> clone() const;

    // The sign-in's proof. The name and password go with the sign-in call (BuyukGetir) in the
    // Authorization header; the session its answer brings goes with every later call. When a
    // call finds the session expired, the connection signs in once more with these credentials
    // and repeats the call. Clones share all of it, so one renewal serves them all. Setting
    // credentials ends the session held so far.
    void setCredentials(const QString &user, const QString &password);
    QByteArray sessionToken() const; // empty without a session (also against a server that has none)

    // Throws ConnectionError when the server does not answer, CertificateError when it cannot be
    // verified.
    void open();
    void close();
    bool connected() const { return m_connected; }

    // One call of "TServerMethods1.<method>": out-parameters, then the result.
    // Throws ConnectionError, ServerError or ProtocolError.
    std::vector<WireValue> call(const QString &qualifiedMethod, const std::vector<WireValue> &params);

    // A call whose answer carries one stream, handed over as it arrives instead of held in
    // memory: `head` gets the out-parameters and the result (the stream empty) with the stream's
    // length before any of its bytes; `bytes` gets each block. Either answers false to stop the
    // transfer, which then ends with ConnectionError. Fewer bytes than the stream's length end
    // with ConnectionError too (the connection broke); the caller compares the total with what
    // the method itself announced.
    struct StreamSink {
        std::function<bool(const std::vector<WireValue> &head, qint64 streamLength)> head;
        std::function<bool(const char *data, size_t size)> bytes;
    };
    std::vector<WireValue> callStreaming(const QString &qualifiedMethod, const std::vector<WireValue> &params,
                                         const StreamSink &sink);

private:
    struct Transport;
    struct Session;
    struct Reply;
    Transport &transport();
    Reply post(const QByteArray &body, const QByteArray &authorization);
    std::vector<WireValue> postStreaming(const QByteArray &body, const QByteArray &authorization, const StreamSink &sink,
                                         bool *started);
    std::vector<WireValue> signIn(const QByteArray &body);
    bool renewSession(const QByteArray &expiredToken);

    QMap<QString, QString> m_params;
    std::unique_ptr<Transport> m_transport;
    std::shared_ptr<Session> m_session;
    bool m_connected = false;
    int m_connectTimeoutMs = 3000;
    int m_readTimeoutMs = 120000;
};

} // namespace dovrek
