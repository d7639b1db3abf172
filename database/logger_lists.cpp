#include "logger_lists.h"

#include "day_count.h"
#include "short_date.h"
#include "statement_steps.h"
#include "text_list.h"

#include <sqlite3.h>

#include <algorithm>

namespace tplus::db {

namespace {

// A missing latest patrol day matches no date, as the empty text did.
QVariant dayOrNull(const std::optional<int>& day) {
    return day ? QVariant(*day) : QVariant(QMetaType::fromType<int>());
}

// Each reference once, ordered without regard to case as they are matched
// (the exact text breaks ties). Grouped in the order's terms (the same groups,
// the fold being of the text) so that the indexes on the fold and the text
// give the rows in order, with no sort.
const char* const kEachReferenceInOrder = " group by tplus_fold(referencia_gis), referencia_gis"
                                          " order by tplus_fold(referencia_gis), referencia_gis";

// Just after a reference in that order; the fold alone first, so that the
// engine seeks along the index instead of reading it from its start.
const char* const kAfterReference =
    " tplus_fold(referencia_gis) >= tplus_fold(?) and (tplus_fold(referencia_gis), "
    "referencia_gis) > (tplus_fold(?), ?)";

} // namespace

QStringList allLoggerReferences(Connection& connection) {
    TextList references;
    allLoggerReferences(connection, references);
    return references.toStringList();
}

void allLoggerReferences(Connection& connection, TextList& into) {
    connection.firstColumn(QStringLiteral("SELECT referencia_gis FROM Tarvolin") +
                               QString::fromLatin1(kEachReferenceInOrder),
                           {}, into);
}

void firstLoggerReferences(Connection& connection, int count, TextList& into) {
    connection.firstColumn(QStringLiteral("SELECT referencia_gis FROM Tarvolin") +
                               QString::fromLatin1(kEachReferenceInOrder) +
                               QStringLiteral(" LIMIT ?"),
                           {count}, into);
}

bool loggerReferencesAfter(Connection& connection, const QString& reference, TextList& into,
                           int limit) {
    // From the index on the fold and the text, just after the reference. No
    // reference at all sorts first on SQLite (in the first part) and last on a
    // server: there it is read with the part that reaches the end.
    const QString sql = QStringLiteral("SELECT referencia_gis FROM Tarvolin where") +
                        QString::fromLatin1(kAfterReference) +
                        QString::fromLatin1(kEachReferenceInOrder);
    const qsizetype before = into.size();
    if (limit > 0)
        connection.firstColumn(sql + QStringLiteral(" LIMIT ?"),
                               {reference, reference, reference, limit}, into);
    else
        connection.firstColumn(sql, {reference, reference, reference}, into);
    if (limit > 0 && into.size() - before == limit)
        return false;
    if (!connection.spec().isSqlite())
        connection.firstColumn(
            QStringLiteral(
                "SELECT referencia_gis FROM Tarvolin where referencia_gis IS NULL LIMIT 1"),
            {}, into);
    return true;
}

int loggerReferenceCountAfter(Connection& connection, const QString* after, int limit,
                              QString& last, bool& end) {
    // Hops along the same index, limit groups a statement; the one without a
    // reference, wherever the engine sorts it, is counted once at the end.
    QString where = QStringLiteral(" where referencia_gis IS NOT NULL");
    QVariantList params;
    if (after) {
        where += QStringLiteral(" and") + QString::fromLatin1(kAfterReference);
        params = {*after, *after, *after};
    }
    const QString groups = where + QString::fromLatin1(kEachReferenceInOrder);
    const Query hop = connection.query(QStringLiteral("SELECT referencia_gis FROM Tarvolin") +
                                           groups + QStringLiteral(" LIMIT 1 OFFSET ?"),
                                       params + QVariantList{limit - 1});
    end = hop.eof();
    if (!end) {
        last = hop.asText(0);
        return limit;
    }
    return connection
               .scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM Tarvolin") + groups +
                           QStringLiteral(") AS g"),
                       params)
               .toInt() +
           connection
               .scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM Tarvolin where "
                                      "referencia_gis IS NULL LIMIT 1) AS g"))
               .toInt();
}

std::optional<int> latestPatrolDay(Connection& connection) {
    // A logger without a day has no patrol day; a server sorts it first.
    const Query q = connection.query(QStringLiteral(
        "SELECT fecha FROM Tarvolin where nserierep = 0 AND fecha IS NOT NULL order by fecha desc "
        "LIMIT 1"));
    if (q.eof() || q.isNull(0))
        return std::nullopt;
    return q.asDayNumber(0);
}

QStringList leakLoggerReferences(Connection& connection, std::optional<int> latestPatrol) {
    TextList references;
    leakLoggerReferences(connection, latestPatrol, references);
    return references.toStringList();
}

void leakLoggerReferences(Connection& connection, std::optional<int> latestPatrol, TextList& into) {
    // AND binds before OR: every status 1, plus status 3 of the latest patrol.
    connection.firstColumn(QStringLiteral("SELECT distinct referencia_gis FROM Tarvolin where "
                                          "(estado = 1) OR (estado = 3) AND fecha = ?"),
                           {dayOrNull(latestPatrol)}, into);
    connection.firstColumn(
        QStringLiteral(
            "SELECT distinct referencia_gis FROM Tarvolin where (estado = 1) and nserierep <> 0"),
        {}, into);
}

QStringList missedLoggerReferences(Connection& connection, std::optional<int> latestPatrol) {
    TextList references;
    missedLoggerReferences(connection, latestPatrol, references);
    return references.toStringList();
}

void missedLoggerReferences(Connection& connection, std::optional<int> latestPatrol,
                            TextList& into) {
    connection.firstColumn(QStringLiteral("SELECT distinct referencia_gis FROM Tarvolin where "
                                          "nserierep = 0 AND fecha <> ?"),
                           {dayOrNull(latestPatrol)}, into);
    connection.firstColumn(
        QStringLiteral("SELECT distinct referencia_gis FROM Tarvolin where ((estado = 2) OR "
                       "(estado = 3)) AND (nserierep <> 0)"),
        {}, into);
}

std::pair<QString, QVariantList> clausulaFecha(const QString& base, const ReadingDays& days) {
    if (days.to)
        return {base + QStringLiteral(" where fecha >= ? AND fecha <= ?"), {days.from, *days.to}};
    return {base + QStringLiteral(" where fecha = ?"), {days.from}};
}

QStringList readingReferences(Connection& connection, const ReadingDays& days, bool leakOnly) {
    TextList references;
    readingReferences(connection, days, leakOnly, references);
    return references.toStringList();
}

void readingReferences(Connection& connection, const ReadingDays& days, bool leakOnly,
                       TextList& into) {
    // Over a range a reference comes on many days: taken once each first (the
    // engine can skip to the next reference), then ordered as the lists are.
    auto [sql, params] = clausulaFecha(days.to ? QStringLiteral("select distinct referencia_gis "
                                                                "from Recepcion_Tplus")
                                               : QStringLiteral("select referencia_gis from "
                                                                "Recepcion_Tplus"),
                                       days);
    if (leakOnly)
        sql += QStringLiteral(" AND (estado = 1)");
    if (days.to)
        sql = QStringLiteral("select referencia_gis from (") + sql +
              QStringLiteral(") as r order by tplus_fold(referencia_gis), referencia_gis");
    else
        sql += QString::fromLatin1(kEachReferenceInOrder);
    connection.firstColumn(sql, params, into);
}

QStringList unreadLoggerReferences(Connection& connection, int day) {
    TextList references;
    unreadLoggerReferences(connection, day, references);
    return references.toStringList();
}

void unreadLoggerReferences(Connection& connection, int day, TextList& into) {
    // Both sides come in the order of the indexes on the fold and the text, so
    // the difference is a merge of the two; rows differ as their texts do.
    TextList unread;
    connection.firstColumn(
        QStringLiteral("SELECT referencia_gis, tplus_fold(referencia_gis) FROM Tarvolin EXCEPT "
                       "SELECT referencia_gis, tplus_fold(referencia_gis) FROM Recepcion_Tplus "
                       "where fecha = ? order by 2, 1"),
        {day}, unread);
    // No reference and an empty one are the same reference: either read that
    // day counts for both.
    std::vector<TextList::Entry>& entries = unread.entries();
    const auto isEmpty = [](const TextList::Entry& entry) { return entry.size == 0; };
    if (std::any_of(entries.cbegin(), entries.cend(), isEmpty) &&
        connection
                .scalar(QStringLiteral("SELECT count(*) FROM Recepcion_Tplus where fecha = ? "
                                       "AND (referencia_gis IS NULL OR referencia_gis = '')"),
                        {day})
                .toLongLong() > 0)
        std::erase_if(entries, isEmpty);
    into.append(unread);
}

namespace {

// A column as Query::asText gives it, for the kinds whose text the engine
// gives alike (whole numbers, texts, nulls); false for any other.
bool plainText(sqlite3_stmt* s, int column, QString& text) {
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL:
        text = QString();
        return true;
    case SQLITE_INTEGER:
    case SQLITE_TEXT:
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                                 sqlite3_column_bytes(s, column));
        return true;
    default:
        return false;
    }
}

// A day number's short date form, as Query::asDateText gives it.
bool dayText(sqlite3_stmt* s, int column, QString& text) {
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL:
        text = QString();
        return true;
    case SQLITE_INTEGER:
        text = shortDateText(fromDayNumber(static_cast<int>(sqlite3_column_int64(s, column))));
        return true;
    default:
        return false;
    }
}

} // namespace

std::vector<HistoryRow> loggerHistory(Connection& connection, const QString& reference) {
    // A reading without a day comes last, as SQLite sorts it; a server would put it first.
    const QString sql =
        QStringLiteral("SELECT distinct fecha,nivel,dispersion,estado FROM Recepcion_tplus "
                       "where referencia_gis = ? order by fecha desc NULLS LAST");
    std::vector<HistoryRow> rows;
    // Picked in the list one logger after another: straight from the engine.
    if (connection.sqliteRows(sql, {reference}, [&rows](sqlite3_stmt* s) {
            HistoryRow& row = rows.emplace_back();
            return dayText(s, 0, row[0]) && plainText(s, 1, row[1]) && plainText(s, 2, row[2]) &&
                   plainText(s, 3, row[3]);
        }))
        return rows;
    rows.clear();
    for (Query q = connection.query(sql, {reference}); !q.eof(); q.next())
        rows.push_back({q.asDateText(0), q.asText(1), q.asText(2), q.asText(3)});
    return rows;
}

std::vector<LoggerSummary> loggerSummaries(Connection& connection) {
    std::vector<LoggerSummary> loggers;
    for (Query q = connection.query(QStringLiteral("SELECT referencia_gis, nserie, fecha, nivel, "
                                                   "dispersion, estado, nserierep FROM Tarvolin"));
         !q.eof(); q.next())
        loggers.push_back({q.asText(0), q.asText(1), dayValue(q.value(2)), q.asText(3), q.asText(4),
                           q.asText(5), q.asInteger(6)});
    return loggers;
}

std::vector<ReadingSummary> readingsOldestFirst(Connection& connection, const QString& reference) {
    std::vector<ReadingSummary> readings;
    for (Query q = connection.query(
             QStringLiteral("SELECT Fecha,nivel,dispersion,estado from Recepcion_Tplus where ") +
                 referenceMatches() + QStringLiteral(" order by fecha asc"),
             {reference});
         !q.eof(); q.next()) {
        // A reading without a usable date is given as such, for the caller
        // to say where the history breaks.
        const std::optional<int> day = dayValue(q.value(0));
        readings.push_back(
            {day, day ? q.asDateText(0) : QString(), q.asText(1), q.asText(2), q.asText(3)});
    }
    return readings;
}

} // namespace tplus::db
