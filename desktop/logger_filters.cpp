#include "logger_filters.h"

#include "day_count.h"
#include "logger_lists.h"

#include <QSet>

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
    const QStringList readList =
        db::readingReferences(connection, {toDayNumber(day), std::nullopt}, false);
    // Exact, case-sensitive comparison of the references.
    const QSet<QString> readThatDay(readList.begin(), readList.end());
    QStringList missed;
    for (const QString& reference : db::allLoggerReferences(connection))
        if (!readThatDay.contains(reference))
            missed.append(reference);
    return missed;
}

} // namespace tplus::desktop
