#include "day_count.h"

#include <cmath>

namespace tplus {

QDate dayCountEpoch() {
    return QDate(1899, 12, 30);
}

double toDayCount(const QDateTime& localTime) {
    const QDateTime local = localTime.toLocalTime();
    const qint64 days = dayCountEpoch().daysTo(local.date());
    const double fraction = local.time().msecsSinceStartOfDay() / 86400000.0;
    return static_cast<double>(days) + fraction;
}

QDateTime fromDayCount(double dayCount) {
    const double whole = std::floor(dayCount);
    const QDate date = dayCountEpoch().addDays(static_cast<qint64>(whole));
    const int ms = static_cast<int>(std::llround((dayCount - whole) * 86400000.0));
    return QDateTime(date, QTime(0, 0)).addMSecs(ms);
}

int toDayNumber(const QDate& date) {
    return static_cast<int>(dayCountEpoch().daysTo(date));
}

QDate fromDayNumber(int dayNumber) {
    return dayCountEpoch().addDays(dayNumber);
}

} // namespace tplus
