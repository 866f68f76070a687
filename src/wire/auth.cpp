/*
 * Builds and reads the Authorization header values of the protocol: Basic for a user and password,
 * Bearer for a session token. Both readers go through hasScheme, and a failure gives nullopt or an
 * empty token rather than an exception.
 */
#include "auth.h"

#include <QStringDecoder>

namespace dovrek {

namespace {

// Authorization values we read are short; anything longer is not ours.
constexpr qsizetype kMaxHeader = 1024;

// The scheme name is case-insensitive; one space follows it.
bool hasScheme(const QByteArray &header, const char *scheme, QByteArray *rest)
{
    const QByteArray s(scheme);
    // The size test comes before at(), so the character after the scheme is always in range.
    // Example: "basic abc" with the scheme "Basic" passes and leaves "abc".
    if (header.size() > kMaxHeader || header.size() <= s.size() || header.at(s.size()) != ' '
        || header.left(s.size()).toLower() != s.toLower())
        return false;
    *rest = header.mid(s.size() + 1).trimmed();
    return true;
}

bool isBase64Url(const QByteArray &token)
{
    for (const char c : token)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            return false;
    return true;
}

} // namespace

QByteArray basicAuthorization(const Credentials &c)
{
    const QByteArray pair = c.user.toUtf8() + ':' + c.password.toUtf8();
    return "Basic " + pair.toBase64();
}

std::optional<Credentials> parseBasicAuthorization(const QByteArray &header)
{
    QByteArray encoded;
    if (!hasScheme(header, "Basic", &encoded))
        return std::nullopt;
    const auto result = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    const QByteArray &decoded = result.decoded;
    // Split at the first colon, so a password may contain colons and a user name cannot.
    const qsizetype colon = decoded.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    Credentials c;
    c.user = utf8(decoded.left(colon));
    c.password = utf8(decoded.mid(colon + 1));
    // One check after both decodings covers the user and the password alike.
    if (utf8.hasError())
        return std::nullopt;
    return c;
}

QByteArray bearerAuthorization(const QByteArray &token) { return "Bearer " + token; }

QByteArray parseBearerAuthorization(const QByteArray &header)
{
    QByteArray token;
    if (!hasScheme(header, "Bearer", &token) || token.isEmpty() || !isBase64Url(token))
        return {};
    return token;
}

} // namespace dovrek
