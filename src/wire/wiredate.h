#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

namespace dovrek {

// A date or date-time where a method declares a double: whole days since 1899-12-30, the time of
// day as the fraction (2024-02-29 is 45351, 45351.75 is 18:00 that day). Wall-clock time without a
// zone. Below 0 the whole part still counts the day and the fraction is the time of day, whatever
// its sign (-1.25 is 1899-12-29 06:00), as the value was always read.
double toWireDate(const QDateTime &t);
inline double toWireDate(const QDate &d) { return toWireDate(QDateTime(d, QTime(0, 0))); }

// The date-time a wire double carries, to the millisecond; none for a value that is not finite or
// lies outside the years 100 to 9999.
std::optional<QDateTime> fromWireDate(double v);

} // namespace dovrek
