#include "logger_exports.h"

#include "ansi_text_file.h"
#include "clock.h"
#include "date_forms.h"
#include "export_dates.h"
#include "io_error.h"
#include "pause.h"
#include "program_directory.h"
#include "timestamp_name.h"
#include "transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tplus::analyzer {

namespace {

constexpr int kPauseAfterLogger = 1000;

} // namespace

QString exportFieldText(const QString& value, QChar separator) {
    QString field = value;
    for (QChar& c : field)
        if (c == separator || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return field;
}

QString fileNameSafe(const QString& reference) {
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    QString name = reference;
    for (QChar& c : name)
        if (c.unicode() < 0x20 || forbidden.contains(c))
            c = QLatin1Char('_');
    return name;
}

LoggerExporter::LoggerExporter(db::Connection& connection, AnalyzerSettings settings)
    : m_connection(connection), m_settings(std::move(settings)) {}

ExportSummary LoggerExporter::run() {
    if (m_settings.exportsCsv())
        return Makecsv();
    if (m_settings.exportsImportFiles())
        return Makeias();
    return {};
}

QString LoggerExporter::exportPath(const QString& fileName) const {
    const QString path = m_settings.exportDirectory + fileName;
    if (QFileInfo(path).isRelative())
        return programDirectory() + QLatin1Char('/') + path;
    return path;
}

void LoggerExporter::setMemo(QStringList lines) {
    if (m_memoObserver)
        m_memoObserver(lines);
}

// Distinct time-stamp names even when two files fall in the same millisecond.
QString LoggerExporter::unusedCsvPath() {
    QDateTime stamp = Clock::currentDateTime();
    if (m_lastStamp.isValid() && stamp <= m_lastStamp)
        stamp = m_lastStamp.addMSecs(1);
    const TimestampPath fresh =
        unusedTimestampPath(exportPath(QString()), QStringLiteral(".csv"), stamp);
    m_lastStamp = fresh.stamp;
    return fresh.path;
}

// A file of the same name may still wait for the importer (an earlier export
// of the same day, or a reference that reduces to the same name): never
// overwrite it.
QString LoggerExporter::unusedImportPath(const QString& stem) const {
    QString path = exportPath(stem + QStringLiteral(".csv"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = exportPath(stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".csv"));
    return path;
}

void LoggerExporter::writeLoggerFile(const QString& path, const QStringList& lines,
                                     const db::ExportLogger& logger,
                                     const std::vector<db::NewReading>& readings,
                                     ExportSummary& summary) {
    // The file first: a logger is only moved past readings that are on the disk.
    writeAnsiLines(path, lines);
    summary.filesWritten << path;
    ++summary.loggersExported;
    if (m_pending.empty())
        m_groupAge.start();
    m_pending.push_back({logger, readings.back()});
    if (static_cast<int>(m_pending.size()) >= m_filesPerCommit ||
        m_groupAge.elapsed() >= m_commitAfterMs)
        commitMoves();
}

void LoggerExporter::commitMoves() {
    if (m_pending.empty())
        return;
    const std::vector<PendingMove> moves = std::move(m_pending);
    m_pending.clear();
    db::Transaction group(m_connection);
    for (const PendingMove& move : moves) {
        // Each move on its own savepoint: a refused one (written down by the
        // layer) leaves the others in the group.
        try {
            db::Transaction one(m_connection);
            db::moveLoggerPast(m_connection, move.logger.reference, move.last, move.logger.day);
            one.commit();
        } catch (const db::DatabaseError& error) {
            if (error.unavailable())
                throw;
        }
    }
    group.commit();
}

// The moves of the files written are committed also when an error ends the
// export: those files are on the disk.
template <typename Export> ExportSummary LoggerExporter::committingMoves(Export work) {
    ExportSummary summary;
    try {
        summary = work();
    } catch (...) {
        try {
            commitMoves();
        } catch (const db::DatabaseError&) {
            // The first error is the one to tell; these loggers export again.
        }
        throw;
    }
    commitMoves();
    return summary;
}

ExportSummary LoggerExporter::Makecsv() {
    return committingMoves([this] { return writeCsvFiles(); });
}

ExportSummary LoggerExporter::Makeias() {
    return committingMoves([this] { return writeImportFiles(); });
}

ExportSummary LoggerExporter::writeCsvFiles() {
    ExportSummary summary;
    for (const db::ExportLogger& logger : db::exportLoggers(m_connection)) {
        const std::vector<db::NewReading> readings =
            db::newReadings(m_connection, logger.reference, logger.day);
        QString path;
        if (!readings.empty()) {
            const QChar sep(QLatin1Char(';'));
            const QString r = exportFieldText(readings.front().reference, sep);
            QStringList memo{QStringLiteral("$Date;$Time;nivel%1;dispersion%1;estado%1").arg(r)};
            for (const db::NewReading& reading : readings)
                memo << reading.dayText + sep + exportFieldText(reading.level, sep) + sep +
                            exportFieldText(reading.spread, sep) + sep +
                            exportFieldText(reading.status, sep);
            setMemo(memo);
            path = unusedCsvPath();
            writeLoggerFile(path, memo, logger, readings, summary);
        }
        pause(kPauseAfterLogger);
        if (!path.isEmpty() && m_settings.exportMode == QLatin1String("0")) {
            QFile::remove(path);
            summary.filesRemoved << path;
        }
        setMemo({});
    }
    return summary;
}

ExportSummary LoggerExporter::writeImportFiles() {
    const QString headerPath = programPath(QString::fromLatin1(kImportHeaderFileName));
    QStringList headerLines;
    try {
        headerLines = readAnsiLines(headerPath);
    } catch (const IoError& error) {
        throw IoError(QStringLiteral("Cannot read the import header file \"%1\": %2")
                          .arg(QDir::toNativeSeparators(headerPath), error.text()));
    }
    const QString header = headerLines.isEmpty() ? QString() : headerLines.first();

    ExportSummary summary;
    for (const db::ExportLogger& logger : db::exportLoggers(m_connection)) {
        const std::vector<db::NewReading> readings =
            db::newReadings(m_connection, logger.reference, logger.day);
        if (!readings.empty()) {
            QStringList memo{QStringLiteral("ASCII"), QStringLiteral("|"), header};
            const QChar sep(QLatin1Char('|'));
            for (const db::NewReading& reading : readings) {
                const QString r = exportFieldText(reading.reference, sep);
                const QString day = FechaIAS(reading.dayText, 0);
                const QString values[] = {exportFieldText(reading.level, sep),
                                          exportFieldText(reading.spread, sep),
                                          exportFieldText(reading.status, sep)};
                const char* const names[] = {"nivel", "dispersion", "estado"};
                for (int i = 0; i < 3; ++i)
                    memo << QString::fromLatin1(names[i]) + r + QStringLiteral("|0|") + day +
                                QStringLiteral("|0|") + values[i] + QStringLiteral("|192");
            }
            setMemo(memo);
            const QString path = unusedImportPath(
                QStringLiteral("Importar") + importDateText(Clock::currentDate(), 1) +
                QLatin1Char('_') + fileNameSafe(readings.back().reference));
            writeLoggerFile(path, memo, logger, readings, summary);
        }
        pause(kPauseAfterLogger);
        setMemo({});
    }
    return summary;
}

} // namespace tplus::analyzer
