/*
 * Formats doubles through a small digit mask and derives two-decimal money values from that text.
 * formatFloat parses the mask into grouping and digit counts. It then has roundedDigits produce
 * decimal digit strings rounded at the largest allowed fraction length, and trims, pads, groups
 * and signs them with the locale's symbols. moneyText and SATIRTUTARCEVIR build on it, and
 * ParaDuzenle gives fields the same money mask, so display and totals round alike.
 */
#include "money.h"

#include "dataset.h"

#include <cmath>

namespace dovrek {

namespace {

// minInt counts the '0's of the integer part; minDec and maxDec are the forced and the allowed
// fraction digits.
struct Mask {
    bool grouping = false;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
};

Mask parseMask(const QString &mask)
{
    Mask m;
    const int dot = mask.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? mask : mask.left(dot);
    const QString decPart = dot < 0 ? QString() : mask.mid(dot + 1);
    m.grouping = intPart.contains(QLatin1Char(','));
    m.minInt = int(intPart.count(QLatin1Char('0')));
    for (QChar c : decPart) {
        if (c == QLatin1Char('0')) {
            ++m.minDec;
            m.maxDec = m.minDec > m.maxDec ? m.minDec : m.maxDec;
        } else if (c == QLatin1Char('#')) {
            ++m.maxDec;
        }
    }
    if (m.maxDec < m.minDec)
        m.maxDec = m.minDec;
    return m;
}

// Decimal digits of |v| to 15 significant digits, rounded half away from zero at `decimals`.
// Returns the integer digits and the fraction digits.
void roundedDigits(double v, int decimals, QString *intDigits, QString *fracDigits)
{
    // Going through a 15-significant-digit text makes 1234.565 round to 1234.57, although its
    // binary value lies slightly below the half.
    const QString e = QString::number(std::fabs(v), 'e', 14); // d.dddddddddddddde+XX
    const int ePos = int(e.indexOf(QLatin1Char('e')));
    QString digits = e.left(1) + e.mid(2, ePos - 2);
    const int exp = e.mid(ePos + 1).toInt();
    int pointPos = exp + 1; // digits before the decimal point
    // Values under 1 get leading zeros: 0.005 has exponent -3, so "00" is prepended and the point
    // sits at 0.
    if (pointPos < 0) {
        digits.prepend(QString(-pointPos, QLatin1Char('0')));
        pointPos = 0;
    }
    if (digits.size() < pointPos + decimals + 1)
        digits.append(QString(pointPos + decimals + 1 - digits.size(), QLatin1Char('0')));
    const int keep = pointPos + decimals;
    const bool up = digits.at(keep) >= QLatin1Char('5');
    digits.truncate(keep);
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[i] == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        // A carry out of every digit: 999.995 at two decimals becomes "100000" with the point
        // moved to 4, giving 1000.00.
        if (i < 0) {
            digits.prepend(QLatin1Char('1'));
            ++pointPos;
        }
    }
    *intDigits = digits.left(pointPos);
    *fracDigits = digits.mid(pointPos);
    while (intDigits->size() > 1 && intDigits->startsWith(QLatin1Char('0')))
        intDigits->remove(0, 1);
    // A zero integer part comes back empty; formatFloat pads it back to the mask's minimum.
    if (*intDigits == QLatin1String("0"))
        intDigits->clear();
}

} // namespace

QString formatFloat(const QString &mask, double value, const QLocale &locale)
{
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    const Mask m = parseMask(mask);
    QString intDigits, frac;
    roundedDigits(value, m.maxDec, &intDigits, &frac);
    // Trailing zeros drop down to the forced count, so the mask "0.0#" shows 2.5 with one decimal.
    while (frac.size() > m.minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (intDigits.size() < m.minInt)
        intDigits.prepend(QString(m.minInt - intDigits.size(), QLatin1Char('0')));

    QString out;
    if (m.grouping && intDigits.size() > 3) {
        const QString sep = locale.groupSeparator();
        for (int i = 0; i < intDigits.size(); ++i) {
            // A separator goes before each digit that has a multiple of three digits after it, so
            // "1234567" reads 1.234.567 in Turkish.
            if (i > 0 && (intDigits.size() - i) % 3 == 0)
                out += sep;
            out += intDigits.at(i);
        }
    } else {
        out = intDigits;
    }
    if (!frac.isEmpty())
        out += locale.decimalPoint() + frac;
    // The minus sign is added only when some shown digit is nonzero, so -0.001 under "0.00" prints
    // 0.00.
    const bool zero = intDigits.count(QLatin1Char('0')) == intDigits.size() && frac.count(QLatin1Char('0')) == frac.size();
    if (value < 0 && !zero)
        out.prepend(locale.negativeSign());
    return out;
}

QString moneyText(double value) { return formatFloat(kMoneyFormat, value); }

double SATIRTUTARCEVIR(double AL)
{
    const QLocale locale;
    QString text = formatFloat(QStringLiteral("#,###,##.00"), AL, locale);
    text.remove(locale.groupSeparator());
    text.replace(locale.decimalPoint(), QStringLiteral("."));
    text.replace(locale.negativeSign(), QStringLiteral("-"));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0.0;
}

void ParaDuzenle(Dataset &ds)
{
    for (int i = 0; i < ds.fieldCount(); ++i) {
        Field *f = ds.fields(i);
        // Only FieldType::Double matches; Currency and Bcd fields keep their own format.
        if (f->dataType() == FieldType::Double)
            f->setDisplayFormat(kMoneyFormat);
    }
}

QString FloatToStr(double value, const QLocale &locale)
{
    QLocale l(locale);
    // Grouping is switched off on a copy, so the caller's locale stays as it was.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(value, 'g', 15);
}

} // namespace dovrek
