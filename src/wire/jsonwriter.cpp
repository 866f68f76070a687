#include "jsonwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace dovrek {

void JsonWriter::string(const QString &s)
{
    // Written straight into the output, UTF-16 to UTF-8 with the escapes, sized for the worst
    // case (three bytes for one UTF-16 unit) and trimmed after: tables carry thousands of
    // strings, and a per-character append was most of an answer's encoding time.
    const qsizetype start = m_out.size();
    const qsizetype needed = start + 3 * s.size() + 2;
    if (needed > m_out.capacity())
        m_out.reserve(std::max(needed, 2 * m_out.capacity())); // resize alone would grow to fit exactly
    m_out.resize(needed);
    char *out = m_out.data() + start;
    *out++ = '"';
    const char16_t *p = reinterpret_cast<const char16_t *>(s.utf16());
    const char16_t *const end = p + s.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            switch (c) {
            case u'"': *out++ = '\\'; *out++ = '"'; break;
            case u'\\': *out++ = '\\'; *out++ = '\\'; break;
            case u'\n': *out++ = '\\'; *out++ = 'n'; break;
            case u'\r': *out++ = '\\'; *out++ = 'r'; break;
            case u'\t': *out++ = '\\'; *out++ = 't'; break;
            default:
                if (c < 0x20) {
                    // Readers refuse other control characters (a NUL cuts texts short in C
                    // libraries, an escape sequence rewrites a log on a terminal).
                    *out++ = char(0xEF); *out++ = char(0xBF); *out++ = char(0xBD);
                } else {
                    *out++ = char(c);
                }
            }
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            const char32_t u = QChar::surrogateToUcs4(c, *p++);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            // A lone surrogate is not text; it goes as the replacement character, as toUtf8 did.
            const char32_t u = QChar::isSurrogate(c) ? char32_t(0xFFFD) : char32_t(c);
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    *out++ = '"';
    m_out.truncate(out - m_out.constData());
}

void JsonWriter::latin1(const char *s)
{
    m_out.append('"');
    m_out.append(s);
    m_out.append('"');
}

void JsonWriter::number(double v)
{
    // JSON has no NaN or infinity; they travel as null.
    if (!std::isfinite(v)) {
        null();
        return;
    }
    // Shortest text that reads back as the same double.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    m_out.append(buf, r.ptr - buf);
}

void JsonWriter::number(qint64 v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    m_out.append(buf, r.ptr - buf);
}

void JsonWriter::value(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        string(v.toString());
        break;
    case QJsonValue::Double:
        number(v.toDouble());
        break;
    case QJsonValue::Bool:
        boolean(v.toBool());
        break;
    case QJsonValue::Array:
        m_out.append(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
        break;
    case QJsonValue::Object:
        m_out.append(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
        break;
    default:
        null();
    }
}

} // namespace dovrek
