#pragma once

#include <QDate>
#include <QDateTime>

// Day count: days since 30 December 1899 00:00 local time, the fraction being
// the time of day. A day number is its whole part.
namespace tplus {

QDate dayCountEpoch();
double toDayCount(const QDateTime& localTime);
QDateTime fromDayCount(double dayCount);
int toDayNumber(const QDate& date);
QDate fromDayNumber(int dayNumber);

} // namespace tplus
