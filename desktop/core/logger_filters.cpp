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

void allTarvolinReferences(db::Connection& connection, db::TextList& into) {
    db::allLoggerReferences(connection, into);
}

ListInParts allTarvolinInParts(db::Connection& connection, int count, int part) {
    ListInParts list;
    db::firstLoggerReferences(connection, count, list.first);
    if (list.first.size() < count) {
        list.total = [size = static_cast<int>(list.first.size())](
                         db::Connection&) -> std::optional<int> { return size; };
        return list;
    }
    list.total = [counted = 0, last = QString(),
                  part](db::Connection& c) mutable -> std::optional<int> {
        bool end = false;
        counted += db::loggerReferenceCountAfter(c, counted ? &last : nullptr, part, last, end);
        return end ? std::optional<int>(counted) : std::nullopt;
    };
    // Each part goes on after the last reference read, whatever was read in between.
    list.rest = [last = list.first.last().toString(), part](db::Connection& c,
                                                            db::TextList& into) mutable {
        const qsizetype before = into.size();
        const bool end = db::loggerReferencesAfter(c, last, into, part);
        if (!end && into.size() > before)
            last = into.last().toString();
        return end;
    };
    return list;
}

std::optional<int> latestPatrolDay(db::Connection& connection) {
    return db::latestPatrolDay(connection);
}

QStringList leakReferences(db::Connection& connection) {
    return db::leakLoggerReferences(connection, db::latestPatrolDay(connection));
}

void leakReferences(db::Connection& connection, db::TextList& into) {
    db::leakLoggerReferences(connection, db::latestPatrolDay(connection), into);
}

QStringList missedReferences(db::Connection& connection) {
    return db::missedLoggerReferences(connection, db::latestPatrolDay(connection));
}

void missedReferences(db::Connection& connection, db::TextList& into) {
    db::missedLoggerReferences(connection, db::latestPatrolDay(connection), into);
}

void searchByDate(db::Connection& connection, const DateSelection& dates, db::TextList& into) {
    db::readingReferences(connection, readingDays(dates), false, into);
}

void searchLeak(db::Connection& connection, const DateSelection& dates, db::TextList& into) {
    db::readingReferences(connection, readingDays(dates), true, into);
}

void searchMissed(db::Connection& connection, const QDate& day, db::TextList& into) {
    db::unreadLoggerReferences(connection, toDayNumber(day), into);
}

} // namespace tplus::desktop
