#pragma once

#include <QLocale>
#include <QString>

namespace dovrek {

class Dataset;

// The money display format of every grid and box.
inline const QString kMoneyFormat = QStringLiteral("#,###,##0.00");

// Formats like a "#,###,##0.00"-style mask: grouping when the integer part holds a ",",
// '0' digits forced, '#' digits optional. The value is taken to 15 significant digits and an
// exact half rounds away from zero. Separators come from the locale (the default locale if none).
QString formatFloat(const QString &mask, double value, const QLocale &locale = QLocale());

// The general number format: up to 15 significant digits, no grouping, the locale's decimal
// separator (2.5 reads "2,5" in Turkish, 3.0 reads "3").
QString FloatToStr(double value, const QLocale &locale = QLocale());

// The money text of a value: "#,###,##0.00" in the user's locale.
QString moneyText(double value);

// Two-decimal rounding through the formatted text, as every total of the program does it.
double SATIRTUTARCEVIR(double AL);

// Gives every plain double field of the dataset the money display format.
void ParaDuzenle(Dataset &ds);

} // namespace dovrek
