#include "patrol_import.h"

#include "ansi_text_file.h"
#include "date_forms.h"
#include "day_count.h"
#include "io_error.h"
#include "logger_tables.h"
#include "transaction.h"
#include "transient_retry.h"

#include <QDir>
#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <optional>

Q_LOGGING_CATEGORY(lcImport, "desktop.import", QtWarningMsg)

namespace tplus::desktop {

namespace {

constexpr int kListedRefusals = 20;
// How often the progress display hears from a running import.
constexpr int kProgressEvery = 50;

QString count(int n) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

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

QString patrolImportSummary(const PatrolImportReport& report) {
    const QString name = report.source.isEmpty() ? QStringLiteral("the patrol file")
                                                 : QStringLiteral("\"%1\"").arg(report.source);
    if (report.cancelled)
        return QStringLiteral("The import of %1 was cancelled: nothing was stored, the file can "
                              "be imported again.")
            .arg(name);
    QString summary =
        QStringLiteral("%1 %2: %3 imported, %4 refused")
            .arg(count(report.dataLines),
                 report.dataLines == 1 ? QStringLiteral("line") : QStringLiteral("lines"),
                 count(report.importedLines()), count(report.refusedLines));
    const QString refusals = patrolRefusalNotice(report);
    if (!refusals.isEmpty())
        summary += QLatin1Char('\n') + refusals;
    return summary;
}

PatrolImporter::PatrolImporter(db::Connection& database, const QDate& today, QString source)
    : m_db(database), m_today(today) {
    m_report.source = std::move(source);
}

void PatrolImporter::refuse(int lineNumber, const QString& what, const QString& why) {
    const QString text =
        QStringLiteral("line %1: %2 not stored: %3").arg(lineNumber).arg(what, why);
    qCWarning(lcImport).noquote() << m_report.source << text;
    m_report.refusals.append(text);
    if (lineNumber != m_lastRefusedLine) {
        m_lastRefusedLine = lineNumber;
        ++m_report.refusedLines;
    }
}

void PatrolImporter::insertLogger(db::PatrolLineStore& store, const PatrolLine& line, qint64 serial,
                                  int lineNumber) {
    const QString what = QStringLiteral("logger %1").arg(line.serial);
    const db::PatrolLineStore::Position position{line.longitude, line.latitude};
    db::PatrolLineStore::Refused refused;
    if (line.first.date.isEmpty()) {
        refused = store.insertLogger(serial, line.reference, position);
    } else {
        QString why;
        const auto values = readingValues(line.first, why);
        if (!values) {
            refuse(lineNumber, what, why);
            return;
        }
        refused = store.insertLogger(serial, line.reference, position, values->status,
                                     values->level, values->spread, line.first.date);
    }
    if (refused) {
        refuse(lineNumber, what, *refused);
        return;
    }
    ++m_report.loggersAdded;
}

void PatrolImporter::followFirstReading(db::PatrolLineStore& store, const PatrolLine& line,
                                        qint64 serial,
                                        const db::PatrolLineStore::StoredLogger& stored,
                                        int lineNumber) {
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
    if (store.followFirstReading(serial, stored,
                                 {values->status, values->level, values->spread, *day}))
        ++m_report.loggersUpdated;
}

void PatrolImporter::insertReading(db::PatrolLineStore& store, const PatrolReading& reading,
                                   const QString& serialText, const QString& reference,
                                   int lineNumber) {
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
    if (const auto refused =
            store.insertReading(*serial, reference, toDayNumber(m_today), values->status,
                                values->level, values->spread, reading.date)) {
        refuse(lineNumber, what, *refused);
        return;
    }
    ++m_report.readingsAdded;
}

void PatrolImporter::procesalinea(const QString& text, int lineNumber) {
    if (isBlank(text))
        return;
    ++m_report.dataLines;
    const PatrolLine line = parsePatrolLine(text);

    // The line's rows hold together: the database failing half way leaves
    // none of them, and the report does not count them either. Another
    // writer or a lost connection: the line is stored again whole (inside a
    // file's transaction, the file is).
    const PatrolImportReport before = m_report;
    try {
        db::retryTransient(m_db, [&] {
            m_report = before;
            storeLine(line, lineNumber);
        });
    } catch (...) {
        m_report = before;
        throw;
    }
}

void PatrolImporter::storeLine(const PatrolLine& line, int lineNumber) {
    db::PatrolLineStore store(m_db);
    QString reference = line.reference;
    const auto serial = bareNumber(line.serial);
    if (!serial) {
        refuse(lineNumber, QStringLiteral("logger '%1'").arg(line.serial),
               QStringLiteral("serial '%1' is not a number").arg(line.serial));
    } else {
        const db::PatrolLineStore::StoredLogger stored = store.findLogger(*serial);
        if (stored.found) {
            if (!stored.reference.isEmpty())
                reference = stored.reference;
            followFirstReading(store, line, *serial, stored, lineNumber);
        } else {
            insertLogger(store, line, *serial, lineNumber);
        }
    }
    if (!line.first.date.isEmpty())
        insertReading(store, line.first, line.serial, reference, lineNumber);
    for (const PatrolReading& reading : line.further)
        insertReading(store, reading, line.serial, reference, lineNumber);
    store.commit();
}

bool PatrolImporter::importLines(const QStringList& lines, ProgressDisplay* progress) {
    const int header = patrolHeaderLineCount(lines);
    const int total = static_cast<int>(lines.size()) - header;
    for (int i = header; i < lines.size(); ++i) {
        const int done = i - header;
        if (progress && done % kProgressEvery == 0 && !progress->setProgress(done, total))
            return false;
        procesalinea(lines.at(i), i + 1);
    }
    return !progress || progress->setProgress(total, total);
}

QStringList readPatrolFile(const QString& path) {
    try {
        return readAnsiLines(path);
    } catch (const IoError& error) {
        throw IoError(QStringLiteral("Cannot open patrol file \"%1\": %2").arg(path, error.text()));
    }
}

PatrolImportReport importPatrolLines(db::Connection& database, const QStringList& lines,
                                     const QDate& today, const QString& source,
                                     const PatrolImportOptions& options) {
    const QString name =
        source.isEmpty() ? QStringLiteral("the patrol file") : QStringLiteral("\"%1\"").arg(source);
    // The whole file, and the emptying it replaces, in one transaction; each
    // line's own transaction becomes a savepoint inside it. Another writer or
    // a lost connection: the file is imported again whole.
    try {
        return db::retryTransient(database, [&] {
            db::Transaction transaction(database);
            PatrolImporter importer(database, today, source);
            if (options.replaceLoggerTables)
                db::emptyLoggerTables(database);
            const bool finished = importer.importLines(lines, options.progress);
            if (finished)
                transaction.commit();
            PatrolImportReport report = importer.report();
            report.cancelled = !finished;
            return report;
        });
    } catch (const std::exception& error) {
        // The transaction rolls back as it goes.
        throw OperationError(QStringLiteral("The import of %1 stopped: %2, in database \"%3\" "
                                            "(%4); nothing was stored, the file can be imported "
                                            "again")
                                 .arg(name, QString::fromLocal8Bit(error.what()),
                                      database.spec().alias,
                                      QDir::toNativeSeparators(database.spec().describe())));
    }
}

PatrolImportReport importPatrolFile(db::Connection& database, const QString& path,
                                    const QDate& today) {
    return importPatrolLines(database, readPatrolFile(path), today, path);
}

} // namespace tplus::desktop
