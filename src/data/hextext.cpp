/*
 * Decodes hexadecimal text into bytes in one pass over a buffer sized up front, using a helper
 * that reads a single digit.
 */
#include "hextext.h"

namespace dovrek {

namespace {

// Returns 0 to 15 for an ASCII hex digit of either case, and -1 for anything else.
int digit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QByteArray ResimVer1(const QString &a)
{
    // Pictures of hundreds of kilobytes come this way: no allocation per pair.
    const qsizetype n = a.size();
    // Odd lengths round up, so 5 characters give 3 bytes.
    QByteArray out(n / 2 + n % 2, Qt::Uninitialized);
    const QChar *text = a.constData();
    char *o = out.data();
    for (qsizetype i = 0; i < n; i += 2) {
        const int hi = digit(text[i]);
        // A lone last digit is paired with 0 only to pass the check; it is then stored as its own
        // value.
        const int lo = i + 1 < n ? digit(text[i + 1]) : 0;
        if (hi < 0 || lo < 0)
            throw ConvertError(QStringLiteral("'%1' geçerli bir onaltılık sayı değil").arg(a.mid(i, 2)));
        *o++ = char(i + 1 < n ? hi * 16 + lo : hi);
    }
    return out;
}

} // namespace dovrek
