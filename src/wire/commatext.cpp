/*
 * Converts a list of memo lines to and from one comma-separated text. encodeCommaText quotes a
 * line only when needsQuotes finds a character up to the blank, a comma or a double quote.
 * decodeCommaText walks the text once by index: it reads one quoted or unquoted item, then drops
 * the blanks around the next comma.
 */
#include "commatext.h"

namespace dovrek {

namespace {

bool needsQuotes(const QString &line)
{
    for (const QChar c : line)
        if (c.unicode() <= ' ' || c == QLatin1Char(',') || c == QLatin1Char('"'))
            return true;
    return false;
}

bool isBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; }

} // namespace

QString encodeCommaText(const QStringList &lines)
{
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        const QString &line = lines[i];
        // An empty line needs no quotes and stays empty, so ["a b", "", "c"] becomes "a b",,c with
        // the first line quoted.
        if (needsQuotes(line))
            out += QLatin1Char('"') + QString(line).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        else
            out += line;
    }
    return out;
}

QStringList decodeCommaText(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    // Inside quotes, a doubled quote is one literal quote and a single quote
                    // closes the item.
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            // Whatever follows a closing quote up to the next separator belongs to no line.
            while (i < n && !isBlank(text[i]) && text[i] != QLatin1Char(','))
                ++i;
        } else {
            const qsizetype start = i;
            // An unquoted item also ends at a blank, so the text a b reads back as two lines, a
            // and b.
            while (i < n && text[i].unicode() > ' ' && text[i] != QLatin1Char(','))
                ++i;
            item = text.mid(start, i - start);
        }
        lines << item;
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && text[i] == QLatin1Char(',')) {
            // Example: the text a, gives a and then an empty line; without this step it would read
            // back as just a.
            if (i + 1 == n)
                lines << QString(); // a trailing comma: the last line was empty
            ++i;
            while (i < n && isBlank(text[i]))
                ++i;
        }
    }
    return lines;
}

} // namespace dovrek
