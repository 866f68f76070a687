/*
 * Converts between QDateTime and the day-count doubles described in wiredate.h, using the date and
 * the milliseconds of the day with no time zone.
 */
#include "wiredate.h"

#include <cmath>

namespace dovrek {

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86'400'000;

} // namespace

double toWireDate(const QDateTime &t)
{
    const qint64 days = kEpoch.daysTo(t.date());
    const double fraction = double(t.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Before the epoch the fraction is subtracted, so 1899-12-29 06:00 gives -1 - 0.25 = -1.25.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

std::optional<QDateTime> fromWireDate(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > 3'000'000)
        return std::nullopt;
    double whole = 0;
    // The fraction's sign is dropped: -1.25 splits into -1 days and 0.25 of a day, which is 06:00.
    const double fraction = std::fabs(std::modf(v, &whole));
    qint64 days = qint64(whole);
    qint64 ms = std::llround(fraction * double(kMsPerDay));
    if (ms >= kMsPerDay) { // rounding reached the next midnight
        ms -= kMsPerDay;
        ++days;
    }
    const QDate date = kEpoch.addDays(days);
    if (date.year() < 100 || date.year() > 9999)
        return std::nullopt;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

} // namespace dovrek
