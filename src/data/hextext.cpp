#include "hextext.h"

namespace dovrek {

namespace {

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
    QByteArray out;
    out.reserve(a.size() / 2 + 1);
    for (qsizetype i = 0; i < a.size(); i += 2) {
        const QString pair = a.mid(i, 2);
        int value = 0;
        for (QChar c : pair) {
            const int d = digit(c);
            if (d < 0)
                throw ConvertError(QStringLiteral("'%1' geçerli bir onaltılık sayı değil").arg(pair));
            value = value * 16 + d;
        }
        out.append(char(value));
    }
    return out;
}

} // namespace dovrek
