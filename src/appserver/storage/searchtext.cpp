#include "searchtext.h"

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <memory>

namespace dovrek::server {

namespace {

// What each UTF-16 unit folds to, 0 when it is dropped: computed once, since the index folds
// every code and name of the catalogue through it.
std::unique_ptr<const std::array<char16_t, 0x10000>> buildFoldTable()
{
    auto table = std::make_unique<std::array<char16_t, 0x10000>>();
    for (uint32_t u = 0; u < 0x10000; ++u) {
        const QChar c{char16_t(u)};
        char16_t folded = 0;
        switch (c.unicode()) {
        case u'ç': case u'Ç': folded = u'C'; break;
        case u'ğ': case u'Ğ': folded = u'G'; break;
        case u'ı': case u'İ': case u'i': case u'I': folded = u'I'; break;
        case u'ö': case u'Ö': folded = u'O'; break;
        case u'ş': case u'Ş': folded = u'S'; break;
        case u'ü': case u'Ü': folded = u'U'; break;
        default:
            if (!c.isLetterOrNumber())
                break;
            if (u < 128) {
                folded = c.toUpper().unicode();
                break;
            }
            // Other accented letters by their base letter (É → E); letters without one stay as they are.
            const QString base = c.decomposition();
            folded = (base.isEmpty() ? c : base.at(0)).toUpper().unicode();
        }
        (*table)[u] = folded;
    }
    return table;
}

const std::array<char16_t, 0x10000> &foldTable()
{
    static const auto table = buildFoldTable();
    return *table;
}

void appendUtf8(std::string &out, char16_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The next code point of UTF-8 text; anything that is not a whole valid sequence (and any code
// point beyond the 16-bit range) reads as U+FFFD and consumes one byte, so text after it reads as
// QString::fromUtf8 would read it.
char32_t nextCodePoint(const unsigned char *&p, const unsigned char *end)
{
    const unsigned char b = *p;
    if (b < 0x80) {
        ++p;
        return b;
    }
    const auto continuation = [&](int i) { return p + i < end && (p[i] & 0xC0) == 0x80; };
    char32_t c = 0xFFFD;
    int length = 1;
    if (b >= 0xC2 && b <= 0xDF && continuation(1)) {
        c = char32_t(b & 0x1F) << 6 | (p[1] & 0x3F);
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF && continuation(1) && continuation(2)) {
        const char32_t v = char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
        if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
            c = v;
            length = 3;
        }
    } else if (b >= 0xF0 && b <= 0xF4 && continuation(1) && continuation(2) && continuation(3)) {
        c = 0xFFFD; // beyond 16 bits: dropped as a whole, like the surrogate halves of a QString
        length = 4;
    }
    p += length;
    return c;
}

} // namespace

QString foldSearchText(const QString &text)
{
    const auto &table = foldTable();
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (const char16_t folded = table[c.unicode()])
            out += QChar(folded);
    return out;
}

QString searchDocument(const QStringList &values)
{
    QStringList pieces;
    for (const QString &v : values)
        for (const QString &piece : v.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const QString folded = foldSearchText(piece);
            if (!folded.isEmpty())
                pieces << folded;
        }
    return pieces.join(QLatin1Char('|'));
}

void appendSearchDocument(std::string &out, std::string_view value)
{
    const auto &table = foldTable();
    const auto *p = reinterpret_cast<const unsigned char *>(value.data());
    const auto *end = p + value.size();
    bool pieceOpen = false; // something of the current piece is out already
    while (p < end) {
        const char32_t c = nextCodePoint(p, end);
        if (c == u'|') {
            pieceOpen = false;
            continue;
        }
        const char16_t folded = c < 0x10000 ? table[c] : 0;
        if (!folded)
            continue;
        if (!pieceOpen && !out.empty())
            out += '|';
        pieceOpen = true;
        appendUtf8(out, folded);
    }
}

namespace {

void searchDocumentFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    thread_local std::string document;
    document.clear();
    for (int i = 0; i < argc; ++i) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
        if (text)
            appendSearchDocument(document, std::string_view(text, size_t(sqlite3_value_bytes(argv[i]))));
    }
    sqlite3_result_text(context, document.data(), int(document.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerSearchFunctions(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "dovrek_arama", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        searchDocumentFunction, nullptr, nullptr, nullptr);
}

} // namespace dovrek::server
