#include "searchtext.h"

#include <sqlite3.h>

namespace dovrek::server {

QString foldSearchText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'ç': case u'Ç': out += QLatin1Char('C'); continue;
        case u'ğ': case u'Ğ': out += QLatin1Char('G'); continue;
        case u'ı': case u'İ': case u'i': case u'I': out += QLatin1Char('I'); continue;
        case u'ö': case u'Ö': out += QLatin1Char('O'); continue;
        case u'ş': case u'Ş': out += QLatin1Char('S'); continue;
        case u'ü': case u'Ü': out += QLatin1Char('U'); continue;
        default: break;
        }
        if (c.unicode() < 128) {
            if (c.isLetterOrNumber())
                out += c.toUpper();
            continue;
        }
        if (!c.isLetterOrNumber())
            continue;
        // Other accented letters by their base letter (É → E); letters without one stay as they are.
        const QString base = c.decomposition();
        const QChar first = base.isEmpty() ? c : base.at(0);
        out += first.toUpper();
    }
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

namespace {

void searchDocumentFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    QStringList values;
    for (int i = 0; i < argc; ++i) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
        if (text)
            values << QString::fromUtf8(text, sqlite3_value_bytes(argv[i]));
    }
    const QByteArray utf8 = searchDocument(values).toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

void registerSearchFunctions(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "dovrek_arama", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        searchDocumentFunction, nullptr, nullptr, nullptr);
}

} // namespace dovrek::server
