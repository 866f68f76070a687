#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace dovrek {

// Who is calling travels on the transport, never in a method's arguments. The sign-in call
// (BuyukGetir) carries the typed name and password as "Authorization: Basic ..."; its answer
// carries the session in kSessionHeader; every later call carries "Authorization: Bearer <token>".
inline constexpr const char *kSessionHeader = "Dovrek-Session";

// The error class of a call whose session is missing, unknown or expired; a client that holds
// the credentials signs in again once and repeats the call.
inline const QString kSessionExpiredClass = QStringLiteral("ESessionExpired");

// The method whose call proves the credentials.
inline const QString kSignInMethod = QStringLiteral("BuyukGetir");

struct Credentials {
    QString user;
    QString password;
};

// "Basic " and base64 of the UTF-8 "user:password".
QByteArray basicAuthorization(const Credentials &c);
// The credentials of a Basic header; nothing for another scheme, bad base64, no colon or
// invalid UTF-8.
std::optional<Credentials> parseBasicAuthorization(const QByteArray &header);

QByteArray bearerAuthorization(const QByteArray &token);
// The token of a Bearer header; empty for another scheme or characters outside base64url.
QByteArray parseBearerAuthorization(const QByteArray &header);

} // namespace dovrek
