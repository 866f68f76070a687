/*
 * Pull-parses compact JSON from a fixed byte range. peek names the kind of the next value, and the
 * caller then picks the typed read, skipValue or readValue; objects and arrays are walked with
 * nextMember and nextElement and a first flag held by the caller. readRawString first bounds each
 * string as a raw slice, and stringFromRaw decodes it only when a QString is wanted. Short plain
 * decimals take an exact path before from_chars, and Nested guards count the nesting in readValue
 * and skipValue. Malformed input ends in fail, which throws ProtocolError.
 */
#include "jsonreader.h"

#include "wireerror.h"

#include <QJsonArray>
#include <QJsonObject>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>

namespace dovrek {

void JsonReader::fail(const char *what) const
{
    throw ProtocolError(QStringLiteral("Malformed message: %1").arg(QLatin1String(what)));
}

// Returns false on the closing brace. Otherwise it consumes the comma owed by every member after
// the first, then the key and its colon. The key is the raw text between the quotes, so its
// escapes are not undone and the escaped flag is dropped.
bool JsonReader::nextMember(std::string_view *key, bool *first)
{
    if (consumeIf('}'))
        return false;
    if (!*first)
        expect(',');
    *first = false;
    bool escaped = false;
    *key = readRawString(&escaped);
    expect(':');
    return true;
}

namespace {

// The first byte at or after p that interrupts plain string text (a quote, a backslash or a control
// character), or end. Sixteen bytes at a time: strings are most of a table's text, and this one
// pass replaces the two searches (quote, backslash) that found a string's end before.
const char *findStringSpecial(const char *p, const char *end)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i controls = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
            _mm_cmpeq_epi8(_mm_min_epu8(v, controls), v)); // v <= 0x1F, unsigned
        // The mask has one bit per byte, and its lowest set bit marks the first hit; a quote at
        // byte 3 gives bit 3 and returns p + 3.
        if (const int mask = _mm_movemask_epi8(hit))
            return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (p < end && *p != '"' && *p != '\\' && uint8_t(*p) >= 0x20)
        ++p;
    return p;
}

} // namespace

std::string_view JsonReader::readRawString(bool *escaped)
{
    expect('"');
    const char *start = m_p;
    const char *p = m_p;
    *escaped = false;
    for (;;) {
        p = findStringSpecial(p, m_end);
        if (p >= m_end)
            fail("unterminated string");
        if (*p == '"') {
            m_p = p + 1;
            return std::string_view(start, size_t(p - start));
        }
        if (*p != '\\')
            fail("control character in a string");
        // the escaped character itself is checked when the string is read
        if (m_end - p < 2 || uint8_t(p[1]) < 0x20)
            fail("broken escape");
        *escaped = true;
        p += 2;
    }
}

namespace {
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

QString JsonReader::readString()
{
    bool escaped = false;
    const std::string_view raw = readRawString(&escaped);
    return stringFromRaw(raw, escaped);
}

QString JsonReader::stringFromRaw(std::string_view raw, bool escaped) const
{
    if (!escaped)
        return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    QByteArray out;
    out.reserve(qsizetype(raw.size()));
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c != '\\') {
            out.append(c);
            continue;
        }
        if (++i >= raw.size())
            fail("broken escape");
        // Only these escapes are accepted; \b, \f and any other letter reach the default and fail.
        switch (raw[i]) {
        case '"': out.append('"'); break;
        case '\\': out.append('\\'); break;
        case '/': out.append('/'); break;
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 't': out.append('\t'); break;
        case 'u': {
            auto code = [&](size_t at) {
                if (at + 4 > raw.size())
                    fail("broken unicode escape");
                int v = 0;
                for (size_t k = at; k < at + 4; ++k) {
                    const int d = hexDigit(raw[k]);
                    if (d < 0)
                        fail("broken unicode escape");
                    v = v * 16 + d;
                }
                return char32_t(v);
            };
            char32_t cp = code(i + 1);
            // i was on the u; it now sits on the last hex digit, and the loop's ++i steps past it.
            i += 4;
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 6 < raw.size() + 1 && raw.substr(i + 1, 2) == "\\u") {
                const char32_t lo = code(i + 3);
                if (lo >= 0xDC00 && lo <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    i += 6;
                }
            }
            // Escaped control characters are refused like raw ones, except tab, line feed and
            // carriage return.
            if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r')
                fail("control character in a string");
            out.append(QString::fromUcs4(&cp, 1).toUtf8());
            break;
        }
        default:
            fail("unknown escape");
        }
    }
    return QString::fromUtf8(out);
}

namespace {

// 10^0 .. 10^22, each exactly a double.
constexpr double kExactPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal ("-812.5": digits, at most one point, no exponent) of at most 15 digits is its
// digits as an integer divided by a power of ten, both exact doubles, so the one rounding of the
// division gives the correctly rounded value, as from_chars would. Anything else: false.
bool readPlainDecimal(const char *&p, const char *end, double *out)
{
    const char *q = p;
    const bool negative = q < end && *q == '-';
    q += negative;
    // unsigned(*q) - '0' wraps around for bytes below '0', so one comparison tests for a digit.
    if (q >= end || unsigned(*q) - '0' >= 10)
        return false; // ".5", "-x": JSON numbers start with a digit
    uint64_t digits = 0;
    int count = 0, fraction = -1;
    for (; q < end; ++q) {
        const unsigned d = unsigned(*q) - '0';
        if (d < 10) {
            digits = digits * 10 + d;
            ++count;
            if (fraction >= 0)
                ++fraction;
        } else if (*q == '.' && fraction < 0) {
            fraction = 0;
        } else {
            break;
        }
    }
    // More than 15 digits could pass 2^53 and lose exactness. Those, a point with no digit after
    // it (fraction 0), an exponent and a second point all go to from_chars instead.
    if (count == 0 || count > 15 || fraction == 0 || (q < end && (*q == 'e' || *q == 'E' || *q == '.')))
        return false;
    // fraction counts the digits after the point: "-812.5" gives digits 8125 and fraction 1, so
    // 8125 / 10 = 812.5, and then the sign is applied.
    const double v = double(digits) / kExactPowers[fraction < 0 ? 0 : fraction];
    *out = negative ? -v : v;
    // The position moves only on success, so after a false the fallback reads the number from its
    // start.
    p = q;
    return true;
}

} // namespace

double JsonReader::readDouble()
{
    skipBlanks();
    double plain = 0;
    if (readPlainDecimal(m_p, m_end, &plain))
        return plain;
    // from_chars also reads "inf", "nan" and ".5", which JSON has not
    const char *digit = m_p < m_end && *m_p == '-' ? m_p + 1 : m_p;
    if (digit >= m_end || *digit < '0' || *digit > '9')
        fail("not a number");
    double v = 0;
    const auto [ptr, ec] = std::from_chars(m_p, m_end, v);
    if (ec != std::errc() || ptr == m_p || !std::isfinite(v))
        fail("not a finite number");
    m_p = ptr;
    return v;
}

int64_t JsonReader::readInt64()
{
    skipBlanks();
    int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(m_p, m_end, v);
    // The integer is taken only if no '.', 'e' or 'E' follows it. Otherwise, or on overflow,
    // readDouble reads the whole number again from the same position, which m_p has kept.
    if (ec == std::errc() && ptr != m_p && (ptr >= m_end || (*ptr != '.' && *ptr != 'e' && *ptr != 'E'))) {
        m_p = ptr;
        return v;
    }
    // 5.0 or 1e3 are integral numbers too
    const double d = readDouble();
    // 9007199254740992 is 2^53, past which a double no longer holds every integer. Example: 1e3
    // reads as 1000.0 and returns 1000, while 2.5 fails.
    if (d != std::floor(d) || std::fabs(d) > 9007199254740992.0)
        fail("not an integer");
    return int64_t(d);
}

bool JsonReader::readBool()
{
    skipBlanks();
    if (m_end - m_p >= 4 && std::string_view(m_p, 4) == "true") {
        m_p += 4;
        return true;
    }
    if (m_end - m_p >= 5 && std::string_view(m_p, 5) == "false") {
        m_p += 5;
        return false;
    }
    fail("not a Boolean");
}

// Counts one level of arrays and objects for as long as it lives.
struct JsonReader::Nested {
    // It fails before counting, so a refused level leaves m_depth unchanged. For an accepted level
    // the destructor also runs while an exception unwinds, which keeps the count balanced.
    explicit Nested(JsonReader &r)
        : r(r)
    {
        if (r.m_depth >= kMaxDepth)
            r.fail("nested too deeply");
        ++r.m_depth;
    }
    ~Nested() { --r.m_depth; }
    JsonReader &r;
};

void JsonReader::skipValue()
{
    switch (peek()) {
    case Kind::Object: {
        Nested nested(*this);
        expect('{');
        bool first = true;
        std::string_view key;
        while (nextMember(&key, &first))
            skipValue();
        break;
    }
    case Kind::Array: {
        Nested nested(*this);
        expect('[');
        bool first = true;
        while (nextElement(&first))
            skipValue();
        break;
    }
    case Kind::String: {
        bool escaped = false;
        readRawString(&escaped);
        break;
    }
    case Kind::Number:
        readDouble();
        break;
    case Kind::True:
    case Kind::False:
        readBool();
        break;
    case Kind::Null:
        readNullIf();
        break;
    case Kind::End:
        fail("unexpected end of text");
    }
}

QJsonValue JsonReader::readValue()
{
    switch (peek()) {
    case Kind::Object: {
        Nested nested(*this);
        expect('{');
        QJsonObject o;
        bool first = true;
        std::string_view key;
        while (nextMember(&key, &first))
            o.insert(QString::fromUtf8(key.data(), qsizetype(key.size())), readValue());
        return o;
    }
    case Kind::Array: {
        Nested nested(*this);
        expect('[');
        QJsonArray a;
        bool first = true;
        while (nextElement(&first))
            a.append(readValue());
        return a;
    }
    case Kind::String:
        return readString();
    case Kind::Number: {
        const char *start = m_p;
        const double d = readDouble();
        // keep integers as integers so that 64-bit values survive in a document node
        if (d == std::floor(d) && std::fabs(d) < 9.2e18 && std::string_view(start, size_t(m_p - start)).find_first_of(".eE") == std::string_view::npos)
            return QJsonValue(qint64(d));
        return d;
    }
    case Kind::True:
    case Kind::False:
        return readBool();
    case Kind::Null:
        readNullIf();
        return QJsonValue(QJsonValue::Null);
    case Kind::End:
        break;
    }
    fail("unexpected end of text");
}

} // namespace dovrek
