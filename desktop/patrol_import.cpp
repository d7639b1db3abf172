#include "patrol_import.h"

#include "ansi_text_file.h"
#include "date_forms.h"
#include "day_count.h"
#include "io_error.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <optional>

Q_LOGGING_CATEGORY(lcImport, "desktop.import", QtWarningMsg)

namespace tplus::desktop {

namespace {

const char* const kInsertLogger =
    "INSERT INTO tarvolin (nserie,coordx,coordy,referencia_gis,reportday) VALUES (?,?,?,?,127)";
const char* const kInsertLoggerWithReading =
    "INSERT INTO tarvolin (nserie,coordx,coordy,referencia_gis,reportday,estado,nivel,dispersion,"
    "fecha) VALUES (?,?,?,?,127,?,?,?,?)";
const char* const kInsertReading =
    "INSERT INTO recepcion_tplus (DT,nserie,referencia_gis,estado,nivel,dispersion,fecha) "
    "VALUES (?,?,?,?,?,?,?)";
const char* const kFindLogger =
    "SELECT referencia_gis, fecha FROM Tarvolin WHERE nserie = ? ORDER BY n LIMIT 1";
const char* const kFollowReading =
    "UPDATE Tarvolin SET estado = ?, nivel = ?, dispersion = ?, fecha = ? WHERE nserie = ?";

constexpr int kListedRefusals = 20;

// The file's numbers went into the statements bare: only a whole number is one.
std::optional<qint64> bareNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

struct ReadingValues {
    qint64 status = 0;
    qint64 level = 0;
    qint64 spread = 0;
};

// Empty when every number of the reading is one; else what is wrong.
std::optional<ReadingValues> readingValues(const PatrolReading& reading, QString& why) {
    const auto status = bareNumber(reading.status);
    const auto level = bareNumber(reading.level);
    const auto spread = bareNumber(reading.spread);
    if (!status)
        why = QStringLiteral("status '%1' is not a number").arg(reading.status);
    else if (!level)
        why = QStringLiteral("level '%1' is not a number").arg(reading.level);
    else if (!spread)
        why = QStringLiteral("spread '%1' is not a number").arg(reading.spread);
    else
        return ReadingValues{*status, *level, *spread};
    return std::nullopt;
}

bool isBlank(const QString& line) {
    return cleanPatrolField(line).isEmpty() && !line.contains(QLatin1Char(','));
}

} // namespace

QString patrolRefusalNotice(const PatrolImportReport& report) {
    if (report.refusals.isEmpty())
        return QString();
    const QString where = report.source.isEmpty()
                              ? QStringLiteral("Patrol import")
                              : QStringLiteral("Patrol file \"%1\"").arg(report.source);
    QStringList lines;
    lines << QStringLiteral("%1: %2 of its entries could not be stored:")
                 .arg(where)
                 .arg(report.refusals.size());
    lines << report.refusals.mid(0, kListedRefusals);
    if (report.refusals.size() > kListedRefusals)
        lines << QStringLiteral("... and %1 more").arg(report.refusals.size() - kListedRefusals);
    return lines.join(QLatin1Char('\n'));
}

PatrolImporter::PatrolImporter(db::Connection& database, const QDate& today, QString source)
    : m_db(database), m_today(today) {
    m_report.source = std::move(source);
}

void PatrolImporter::refuse(int lineNumber, const QString& what, const QString& why) {
    const QString text =
        QStringLiteral("line %1: %2 not stored: %3").arg(lineNumber).arg(what, why);
    qCInfo(lcImport) << m_report.source << text;
    m_report.refusals.append(text);
}

PatrolImporter::StoredLogger PatrolImporter::storedLogger(qint64 serial) {
    StoredLogger stored;
    try {
        db::Query q = m_db.query(QString::fromLatin1(kFindLogger), {serial});
        if (!q.eof()) {
            stored.found = true;
            stored.reference = q.asText(0);
            stored.day = q.value(1);
        }
    } catch (const db::DatabaseError&) {
        // The insert that follows is refused and reported with the reason.
    }
    return stored;
}

void PatrolImporter::insertLogger(const PatrolLine& line, qint64 serial, int lineNumber) {
    const QString what = QStringLiteral("logger %1").arg(line.serial);
    bool done = false;
    if (line.first.date.isEmpty()) {
        done = m_db.exec(QString::fromLatin1(kInsertLogger),
                         {serial, line.longitude, line.latitude, line.reference});
    } else {
        QString why;
        const auto values = readingValues(line.first, why);
        if (!values) {
            refuse(lineNumber, what, why);
            return;
        }
        done = m_db.exec(QString::fromLatin1(kInsertLoggerWithReading),
                         {serial, line.longitude, line.latitude, line.reference, values->status,
                          values->level, values->spread, db::dateParam(line.first.date)});
    }
    if (!done) {
        refuse(lineNumber, what, m_db.lastError());
        return;
    }
    ++m_report.loggersAdded;
}

void PatrolImporter::followFirstReading(const PatrolLine& line, qint64 serial,
                                        const StoredLogger& stored, int lineNumber) {
    if (line.first.date.isEmpty())
        return;
    const QString what = QStringLiteral("latest values of logger %1").arg(line.serial);
    QString why;
    const auto values = readingValues(line.first, why);
    const auto day = db::parseDateFormToDayNumber(line.first.date);
    if (!values || !day) {
        refuse(lineNumber, what,
               values ? QStringLiteral("'%1' is not a valid date").arg(line.first.date) : why);
        return;
    }
    // An older patrol file must not take a logger back in time.
    if (!stored.day.isNull() && *day < stored.day.toLongLong())
        return;
    if (!m_db.exec(QString::fromLatin1(kFollowReading),
                   {values->status, values->level, values->spread, db::dayParam(*day), serial})) {
        refuse(lineNumber, what, m_db.lastError());
        return;
    }
    ++m_report.loggersUpdated;
}

void PatrolImporter::insertReading(const PatrolReading& reading, const QString& serialText,
                                   const QString& reference, int lineNumber) {
    const QString what =
        QStringLiteral("reading of %1 for logger %2").arg(reading.date, serialText);
    const auto serial = bareNumber(serialText);
    if (!serial) {
        refuse(lineNumber, what, QStringLiteral("serial '%1' is not a number").arg(serialText));
        return;
    }
    QString why;
    const auto values = readingValues(reading, why);
    if (!values) {
        refuse(lineNumber, what, why);
        return;
    }
    if (!m_db.exec(QString::fromLatin1(kInsertReading),
                   {db::dayParam(toDayNumber(m_today)), *serial, reference, values->status,
                    values->level, values->spread, db::dateParam(reading.date)})) {
        refuse(lineNumber, what, m_db.lastError());
        return;
    }
    ++m_report.readingsAdded;
}

void PatrolImporter::procesalinea(const QString& text, int lineNumber) {
    if (isBlank(text))
        return;
    ++m_report.dataLines;
    const PatrolLine line = parsePatrolLine(text);

    QString reference = line.reference;
    const auto serial = bareNumber(line.serial);
    if (!serial) {
        refuse(lineNumber, QStringLiteral("logger '%1'").arg(line.serial),
               QStringLiteral("serial '%1' is not a number").arg(line.serial));
    } else {
        const StoredLogger stored = storedLogger(*serial);
        if (stored.found) {
            if (!stored.reference.isEmpty())
                reference = stored.reference;
            followFirstReading(line, *serial, stored, lineNumber);
        } else {
            insertLogger(line, *serial, lineNumber);
        }
    }
    if (!line.first.date.isEmpty())
        insertReading(line.first, line.serial, reference, lineNumber);
    for (const PatrolReading& reading : line.further)
        insertReading(reading, line.serial, reference, lineNumber);
}

void PatrolImporter::importLines(const QStringList& lines) {
    const int header = patrolHeaderLineCount(lines);
    for (int i = header; i < lines.size(); ++i)
        procesalinea(lines.at(i), i + 1);
}

QStringList readPatrolFile(const QString& path) {
    try {
        return readAnsiLines(path);
    } catch (const IoError& error) {
        throw IoError(QStringLiteral("Cannot open patrol file \"%1\": %2").arg(path, error.text()));
    }
}

PatrolImportReport importPatrolLines(db::Connection& database, const QStringList& lines,
                                     const QDate& today, const QString& source) {
    PatrolImporter importer(database, today, source);
    importer.importLines(lines);
    return importer.report();
}

PatrolImportReport importPatrolFile(db::Connection& database, const QString& path,
                                    const QDate& today) {
    return importPatrolLines(database, readPatrolFile(path), today, path);
}

} // namespace tplus::desktop
