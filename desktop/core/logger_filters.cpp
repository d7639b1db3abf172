#include "logger_filters.h"

#include "day_count.h"
#include "logger_lists.h"

namespace tplus::desktop {

namespace {

db::ReadingDays readingDays(const DateSelection& dates) {
    db::ReadingDays days{toDayNumber(dates.from.date()), std::nullopt};
    if (dates.range)
        days.to = toDayNumber(dates.to.date());
    return days;
}

} // namespace

QStringList allTarvolinReferences(db::Connection& connection) {
    return db::allLoggerReferences(connection);
}

ListInParts allTarvolinInParts(db::Connection& connection, int count) {
    ListInParts list;
    list.first = db::firstLoggerReferences(connection, count);
    if (list.first.size() < count) {
        list.total = static_cast<int>(list.first.size());
        return list;
    }
    list.total = db::loggerReferenceCount(connection);
    list.rest = [last = list.first.last()](db::Connection& c) {
        return db::loggerReferencesAfter(c, last);
    };
    return list;
}

std::optional<int> latestPatrolDay(db::Connection& connection) {
    return db::latestPatrolDay(connection);
}

QStringList leakReferences(db::Connection& connection) {
    return db::leakLoggerReferences(connection, db::latestPatrolDay(connection));
}

QStringList missedReferences(db::Connection& connection) {
    return db::missedLoggerReferences(connection, db::latestPatrolDay(connection));
}

QStringList searchByDate(db::Connection& connection, const DateSelection& dates) {
    return db::readingReferences(connection, readingDays(dates), false);
}

QStringList searchLeak(db::Connection& connection, const DateSelection& dates) {
    return db::readingReferences(connection, readingDays(dates), true);
}

QStringList searchMissed(db::Connection& connection, const QDate& day) {
    return db::unreadLoggerReferences(connection, toDayNumber(day));
}

} // namespace tplus::desktop
