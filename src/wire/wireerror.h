#pragma once

#include <QString>

#include <stdexcept>

namespace dovrek {

// The class of the error a server answers while it cannot serve yet (it prepares its demo data):
// every call gets it, and the ping gets it with HTTP 503.
inline const QString kServerBusyClass = QStringLiteral("EServerBusy");

// Base of every error the remote-call layer raises; message() is what a user may be shown.
class RpcError : public std::runtime_error {
public:
    explicit RpcError(const QString &message, QString className = QStringLiteral("EDovrekError"))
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

// The transport failed: nothing answered, the connection dropped, a time-out.
class ConnectionError : public RpcError {
public:
    explicit ConnectionError(const QString &message)
        : RpcError(message, QStringLiteral("EConnectionError"))
    {
    }
};

// The server's certificate could not be verified (or the trusted authorities could not be read):
// the connection was not made, and trying again will not help.
class CertificateError : public ConnectionError {
public:
    using ConnectionError::ConnectionError;
};

// The answer (or request) does not follow the protocol.
class ProtocolError : public RpcError {
public:
    explicit ProtocolError(const QString &message)
        : RpcError(message, QStringLiteral("EProtocolError"))
    {
    }
};

// A server method raised an error; the server's class and message travel with it.
class ServerError : public RpcError {
public:
    ServerError(const QString &message, const QString &className)
        : RpcError(message, className)
    {
    }
};

} // namespace dovrek
