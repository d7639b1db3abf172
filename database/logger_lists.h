#pragma once

#include "connection.h"
#include "text_list.h"

#include <QString>
#include <QStringList>

#include <QVariantList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace tplus::db {

// The desktop manager's lists of logger references and a logger's history.
// Dates are day numbers. Each throws DatabaseError when refused.

// Every reference once, in order without regard to case.
// The lists also come appended to a compact list (into), as the desktop's
// serial list keeps them.
QStringList allLoggerReferences(Connection& connection);
void allLoggerReferences(Connection& connection, TextList& into);
// The same a part at a time: the first ones, and those after a reference of
// the list, in the same order; and how many there are in all.
void firstLoggerReferences(Connection& connection, int count, TextList& into);
// At most limit of those after (none: all of them); true when the end is read.
bool loggerReferencesAfter(Connection& connection, const QString& reference, TextList& into,
                           int limit = 0);
// How many there are, a part at a time: limit, with last the last of them, while at
// least limit come after the reference (from the first without one); else
// the exact number left, end set.
int loggerReferenceCountAfter(Connection& connection, const QString* after, int limit,
                              QString& last, bool& end);
// The day of the newest patrol logger (no repeater); none when none has a day.
std::optional<int> latestPatrolDay(Connection& connection);
// Every logger with status 1, plus status 3 on the latest patrol day; then
// the repeater loggers with status 1 again (a logger may come twice).
QStringList leakLoggerReferences(Connection& connection, std::optional<int> latestPatrol);
void leakLoggerReferences(Connection& connection, std::optional<int> latestPatrol, TextList& into);
// Patrol loggers not read on the latest patrol day, then repeater loggers
// marked missed (status 2 or 3).
QStringList missedLoggerReferences(Connection& connection, std::optional<int> latestPatrol);
void missedLoggerReferences(Connection& connection, std::optional<int> latestPatrol,
                            TextList& into);

// The references of the readings of one day, or of a from-to range of days;
// leakOnly keeps the readings with status 1.
struct ReadingDays {
    int from = 0;
    std::optional<int> to; // a range when set
};
// base + the date condition: " where fecha >= ? AND fecha <= ?" for a range,
// " where fecha = ?" for one day, with the values to bind.
std::pair<QString, QVariantList> clausulaFecha(const QString& base, const ReadingDays& days);
QStringList readingReferences(Connection& connection, const ReadingDays& days, bool leakOnly);
void readingReferences(Connection& connection, const ReadingDays& days, bool leakOnly,
                       TextList& into);

// The references of allLoggerReferences without a reading of exactly that
// text on the day (no reference and an empty one being the same), in its order.
QStringList unreadLoggerReferences(Connection& connection, int day);
void unreadLoggerReferences(Connection& connection, int day, TextList& into);

// One row of a logger's history: day, level, spread and status as texts.
using HistoryRow = std::array<QString, 4>;
// The distinct readings of a reference (exact text), newest first.
std::vector<HistoryRow> loggerHistory(Connection& connection, const QString& reference);

// Every logger with its latest values, in the table's order (the reports).
struct LoggerSummary {
    QString reference;
    QString serial;
    std::optional<int> day; // fecha
    QString level;
    QString spread;
    QString status;      // as text; empty when not stored
    qint64 repeater = 0; // nserierep: 0 for patrol loggers
};
std::vector<LoggerSummary> loggerSummaries(Connection& connection);

// The readings of a reference (without regard to case), oldest first (the
// history graph). A reading without a day has none.
struct ReadingSummary {
    std::optional<int> day;
    QString dayText; // short date form
    QString level;
    QString spread;
    QString status;
};
std::vector<ReadingSummary> readingsOldestFirst(Connection& connection, const QString& reference);

} // namespace tplus::db
