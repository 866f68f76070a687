#pragma once

#include <QString>

#include <httplib.h>

#include <memory>

namespace dovrek {

// Shown when the server's certificate cannot be verified: the connection is not made.
inline const QString kCertificateRefused = QStringLiteral(
    "Sunucunun güvenlik sertifikası doğrulanamadı; güvenli olmayan bağlantı kurulmadı.\r\n"
    "Lütfen sistem yöneticinize başvurun.");

// An HTTP client for "[http://|https://]host[:port]" (no scheme: http; no port: the scheme's).
// With https the server's certificate and name are verified against the system's authorities,
// or only against those in the PEM file `caFile` when one is given. Null for an unusable address.
std::unique_ptr<httplib::Client> makeHttpClient(const QString &address, const QString &caFile);

// The message for a request that failed on the server's certificate (or on reading `caFile`);
// empty for any other failure.
QString certificateFailure(httplib::Error error, const QString &caFile);

// Raises the error a failed request means: CertificateError when the server could not be
// verified, ConnectionError otherwise (`what` says what was being done).
[[noreturn]] void throwTransportError(httplib::Error error, const QString &what, const QString &caFile);

} // namespace dovrek
