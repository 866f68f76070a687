/*
 * Turns pasted or opened order lists into code and quantity lines. parsePastedList normalizes line
 * ends and skips blanks and a header. It hands each line to splitLine, which picks a separator and
 * undoes spreadsheet quoting through cellText and splitCells. parseLineQuantity then checks the
 * quantity text against the whole-number rules. listFileText chooses the encoding of a file's
 * bytes before any of this, and lineProblemText gives each problem its message.
 */
#include "pastedlist.h"

#include <QStringDecoder>
#include <QStringList>

#include <cmath>

namespace dovrek {

namespace {

// Any Unicode digit counts here, unlike allDigits, which takes only ASCII 0 to 9.
bool hasDigit(const QString &s)
{
    for (QChar c : s)
        if (c.isDigit())
            return true;
    return false;
}

bool allDigits(QStringView s)
{
    // Empty text is not a number, so "2," and ",5" both fail.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// "1.234" or "12": digits, dots only between groups of three.
bool groupedDigits(QStringView s, QString *digits)
{
    const auto groups = s.split(u'.');
    for (qsizetype i = 0; i < groups.size(); ++i) {
        // Only the first group may have any length: "1234.567" passes as 1234567, while "12.34"
        // fails. Digits already appended stay in *digits on failure.
        if (!allDigits(groups[i]) || (i > 0 && groups[i].size() != 3))
            return false;
        *digits += groups[i];
    }
    return true;
}

// One field of a spreadsheet cell: blanks around it and its enclosing quotes ("" inside is one ").
QString cellText(QString field)
{
    field = field.trimmed();
    // `"a""b"` becomes a"b, while a text such as "x with only one quote is kept as typed.
    if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
        field = field.mid(1, field.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\"")).trimmed();
    return field;
}

// Splits on sep outside double quotes, as spreadsheet programs write delimited text.
QStringList splitCells(const QString &line, QChar sep)
{
    QStringList out;
    QString current;
    bool quoted = false;
    for (QChar c : line) {
        // Quotes toggle the state and stay in the cell text; cellText strips them afterwards, so
        // "a;b";3 gives the cells a;b and 3.
        if (c == u'"')
            quoted = !quoted;
        if (c == sep && !quoted) {
            out << cellText(current);
            current.clear();
        } else {
            current += c;
        }
    }
    out << cellText(current);
    return out;
}

struct Fields {
    QString code;
    QString quantity;
};

Fields splitLine(const QString &line)
{
    Fields f;
    QChar sep;
    // The first separator present wins in this order, so a line with a tab is split on tabs even
    // when it also holds semicolons.
    for (QChar candidate : {QChar(u'\t'), QChar(u';'), QChar(u',')})
        if (line.contains(candidate)) {
            sep = candidate;
            break;
        }
    if (sep == u',') {
        // All after the first comma is the quantity, so "2,0" keeps its decimal comma.
        const qsizetype comma = line.indexOf(u',');
        f.code = cellText(line.left(comma));
        f.quantity = cellText(line.mid(comma + 1));
        return f;
    }
    if (!sep.isNull()) {
        QStringList cells = splitCells(line, sep);
        f.code = cells.takeFirst();
        // Cells are taken from the end until a non-empty one turns up, so "X1;2;;" still gets
        // quantity 2. splitCells always yields at least one cell, so takeFirst has something to
        // take, and a one-cell line keeps an empty quantity.
        while (!cells.isEmpty() && f.quantity.isEmpty())
            f.quantity = cells.takeLast();
        return f;
    }
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    // A last word holding any digit becomes the quantity.
    if (words.size() >= 2 && hasDigit(words.last())) {
        f.code = cellText(words.mid(0, words.size() - 1).join(u' '));
        f.quantity = words.last();
    } else {
        // Blanks belong to codes ("1K0 698 151 A"): without a quantity at the end the line is the code.
        f.code = cellText(words.join(u' '));
    }
    return f;
}

} // namespace

QString lineProblemText(LineProblem problem)
{
    switch (problem) {
    case LineProblem::None:
        return {};
    case LineProblem::NoCode:
        return QStringLiteral("Kod yok");
    case LineProblem::NotANumber:
        return QStringLiteral("Miktar sayı değil");
    case LineProblem::NotWhole:
        return QStringLiteral("Miktar tam sayı olmalı");
    case LineProblem::BelowOne:
        return QStringLiteral("Miktar en az 1 olmalı");
    case LineProblem::AboveMaximum:
        return QStringLiteral("Miktar en fazla 10.000 olabilir");
    }
    return {};
}

int parseLineQuantity(const QString &text, LineProblem *problem)
{
    *problem = LineProblem::None;
    QString t = text.trimmed();
    bool negative = false;
    // The sign is remembered and removed so the number checks see digits only; a negative number
    // then fails as BelowOne, while "-x" fails as NotANumber.
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t = t.mid(1);
    }
    QString whole, fraction;
    const qsizetype comma = t.indexOf(u',');
    bool ok = false;
    // With a comma, dots before it must group thousands and the part after it is the fraction:
    // "1.000,00" reads 1000, and "2,5" later fails as NotWhole.
    if (comma >= 0) {
        fraction = t.mid(comma + 1);
        ok = groupedDigits(QStringView(t).left(comma), &whole) && allDigits(fraction);
    } else if (t.count(u'.') == 1 && !groupedDigits(t, &whole)) {
        // One dot before other than three digits: a decimal point ("2.5", "2.0").
        whole.clear();
        const qsizetype dot = t.indexOf(u'.');
        whole = t.left(dot);
        fraction = t.mid(dot + 1);
        ok = allDigits(whole) && allDigits(fraction);
    } else {
        whole.clear();
        ok = groupedDigits(t, &whole);
    }
    if (!ok) {
        *problem = LineProblem::NotANumber;
        return 0;
    }
    // Only zeros may follow the separator, so "2,00" is 2.
    for (QChar c : fraction)
        if (c != u'0') {
            *problem = LineProblem::NotWhole;
            return 0;
        }
    // Past seven digits it is over the maximum anyway, and no integer overflows.
    const double value = whole.size() > 7 ? 1e8 : whole.toDouble();
    // Zero and any negative value land here, "-0" included.
    if (negative || value < 1) {
        *problem = LineProblem::BelowOne;
        return 0;
    }
    if (value > kMaxLineQuantity) {
        *problem = LineProblem::AboveMaximum;
        return 0;
    }
    return int(value);
}

std::vector<PastedLine> parsePastedList(const QString &text)
{
    std::vector<PastedLine> out;
    QString all = text;
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    // CRLF and lone CR both become LF, so every line ending splits the same way.
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList lines = all.split(u'\n');
    bool first = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (line.trimmed().isEmpty())
            continue;
        // Only the first non-blank line can be a header, and only if it holds no digit anywhere.
        const bool header = first && !hasDigit(line);
        first = false;
        if (header)
            continue;
        const Fields f = splitLine(line);
        PastedLine p;
        // Numbering counts every line, blank and header lines included, so messages match the text
        // as given.
        p.lineNumber = int(i) + 1;
        p.code = f.code;
        p.quantityText = f.quantity;
        if (f.quantity.isEmpty())
            p.quantity = 1;
        else
            p.quantity = parseLineQuantity(f.quantity, &p.problem);
        // A missing code overrides any quantity problem and zeroes the quantity.
        if (p.code.isEmpty()) {
            p.problem = LineProblem::NoCode;
            p.quantity = 0;
        }
        out.push_back(std::move(p));
    }
    return out;
}

QString listFileText(const QByteArray &bytes)
{
    // Either UTF-16 mark picks the byte order, and the two mark bytes are skipped before decoding.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return utf16(bytes.mid(2));
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(bytes);
    // The decoder's error flag covers the whole input, so any invalid UTF-8 sequence sends the
    // text down the code page path.
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    // Code page 1254 is Latin-1 but for its Turkish letters and the 0x80..0x9F block.
    static const char16_t high[32] = {u'€', 0xFFFD, u'‚', u'ƒ', u'„', u'…', u'†', u'‡', u'ˆ', u'‰', u'Š', u'‹', u'Œ',
        0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, u'‘', u'’', u'“', u'”', u'•', u'–', u'—', u'˜', u'™', u'š', u'›', u'œ', 0xFFFD,
        0xFFFD, u'Ÿ'};
    text.clear();
    text.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = uchar(ch);
        char16_t c = b;
        // Bytes 0x80 to 0x9F are looked up in the table, the bytes listed below take their
        // code-page letters, and every other byte keeps its Latin-1 value.
        if (b >= 0x80 && b < 0xA0)
            c = high[b - 0x80];
        else if (b == 0xD0)
            c = u'Ğ';
        else if (b == 0xDD)
            c = u'İ';
        else if (b == 0xDE)
            c = u'Ş';
        else if (b == 0xF0)
            c = u'ğ';
        else if (b == 0xFD)
            c = u'ı';
        else if (b == 0xFE)
            c = u'ş';
        text += QChar(c);
    }
    return text;
}

} // namespace dovrek
