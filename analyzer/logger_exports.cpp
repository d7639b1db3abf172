#include "logger_exports.h"

#include "ansi_text_file.h"
#include "clock.h"
#include "date_forms.h"
#include "export_dates.h"
#include "io_error.h"
#include "pause.h"
#include "program_directory.h"
#include "timestamp_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tplus::analyzer {

namespace {

constexpr int kPauseAfterLogger = 1000;

const char* const kLoggerList = "SELECT referencia_gis, fecha FROM Tarvolin";
const char* const kUpdateLogger = "UPDATE Tarvolin SET fecha = ?, nivel = ?, dispersion = ?, "
                                  "estado = ? WHERE lower(referencia_gis) = lower(?)";

int storedDay(const db::Query& loggers) {
    return loggers.isNull(1) ? 0 : loggers.asDayNumber(1);
}

} // namespace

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

db::Query LoggerExporter::newReadings(const QString& reference, const db::Query& loggers,
                                      const char* columns) {
    return m_connection.query(QStringLiteral("SELECT %1 FROM Recepcion_Tplus WHERE "
                                             "lower(referencia_gis) = lower(?) AND fecha > ? "
                                             "ORDER BY fecha ASC")
                                  .arg(QLatin1String(columns)),
                              {reference, db::dayParam(storedDay(loggers))});
}

void LoggerExporter::writeLoggerFile(const QString& path, const QStringList& lines,
                                     const QString& reference, db::Query& readings,
                                     ExportSummary& summary) {
    // The file first: a logger is only moved past readings that were written.
    writeAnsiLines(path, lines);
    summary.filesWritten << path;
    ++summary.loggersExported;
    readings.first();
    for (int i = 1; i < readings.recordCount(); ++i)
        readings.next();
    updateLogger(reference, readings);
}

void LoggerExporter::updateLogger(const QString& reference, const db::Query& reading) {
    m_connection.exec(QString::fromLatin1(kUpdateLogger),
                      {db::dateParam(FechaDMA(reading.asDateText(1))), reading.value(3),
                       reading.value(4), reading.value(5), reference});
}

ExportSummary LoggerExporter::Makecsv() {
    ExportSummary summary;
    db::Query loggers = m_connection.query(QString::fromLatin1(kLoggerList));
    for (; !loggers.eof(); loggers.next()) {
        const QString reference = loggers.asText(0);
        db::Query readings = newReadings(
            reference, loggers, "referencia_gis, fecha, nserie, nivel, dispersion, estado");
        QString path;
        if (!readings.eof()) {
            const QString r = readings.asText(0);
            QStringList memo{QStringLiteral("$Date;$Time;nivel%1;dispersion%1;estado%1").arg(r)};
            for (; !readings.eof(); readings.next())
                memo << readings.asDateText(1) + QLatin1Char(';') + readings.asText(3) +
                            QLatin1Char(';') + readings.asText(4) + QLatin1Char(';') +
                            readings.asText(5);
            setMemo(memo);
            path = unusedCsvPath();
            writeLoggerFile(path, memo, reference, readings, summary);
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

ExportSummary LoggerExporter::Makeias() {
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
    db::Query loggers = m_connection.query(QString::fromLatin1(kLoggerList));
    for (; !loggers.eof(); loggers.next()) {
        const QString reference = loggers.asText(0);
        db::Query readings =
            newReadings(reference, loggers,
                        "referencia_gis, fecha, nserie, nivel, dispersion, estado, telefono");
        if (!readings.eof()) {
            QStringList memo{QStringLiteral("ASCII"), QStringLiteral("|"), header};
            QString lastReference;
            for (; !readings.eof(); readings.next()) {
                const QString r = readings.asText(0);
                const QString day = FechaIAS(readings.asDateText(1), 0);
                const char* const names[] = {"nivel", "dispersion", "estado"};
                for (int i = 0; i < 3; ++i)
                    memo << QString::fromLatin1(names[i]) + r + QStringLiteral("|0|") + day +
                                QStringLiteral("|0|") + readings.asText(3 + i) +
                                QStringLiteral("|192");
                lastReference = r;
            }
            setMemo(memo);
            const QString path = unusedImportPath(QStringLiteral("Importar") +
                                                  importDateText(Clock::currentDate(), 1) +
                                                  QLatin1Char('_') + fileNameSafe(lastReference));
            writeLoggerFile(path, memo, reference, readings, summary);
        }
        pause(kPauseAfterLogger);
        setMemo({});
    }
    return summary;
}

} // namespace tplus::analyzer
