#include "analysis_step.h"

#include "clock.h"
#include "date_forms.h"
#include "day_count.h"
#include "logger_report.h"
#include "program_start.h"
#include "reading_store.h"
#include "repeater_store.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDecode, "analyzer.decode", QtWarningMsg)

namespace tplus::analyzer {

namespace {

const QLatin1String kLoggerMarker("vesk");
const QLatin1String kEcuMarker("ECU");
const QLatin1String kPsrMarker("PSR");

} // namespace

AnalysisStep::AnalysisStep(db::Connection& connection) : m_connection(connection) {}

AnalysisOutcome AnalysisStep::analyse(const QString& text) {
    m_resultMemo.clear();
    m_storageDay = toDayNumber(Clock::currentDate());
    AnalysisOutcome outcome;
    if (text.contains(kLoggerMarker)) {
        outcome.loggerReport = true;
        analyseLoggerReport(text, outcome);
    }
    if (text.contains(kEcuMarker)) {
        outcome.ecuReport = true;
        ProcesaECU(m_connection, text, m_phoneNumber);
    }
    if (text.contains(kPsrMarker)) {
        outcome.psrReport = true;
        ProcesaPSR(m_connection, text, m_phoneNumber);
    }
    if (!outcome.analysedSomething())
        outcome.markerInOtherCase = text.contains(kLoggerMarker, Qt::CaseInsensitive) ||
                                    text.contains(kEcuMarker, Qt::CaseInsensitive) ||
                                    text.contains(kPsrMarker, Qt::CaseInsensitive);
    return outcome;
}

void AnalysisStep::analyseLoggerReport(const QString& text, AnalysisOutcome& outcome) {
    const LoggerReportHeader header = decodeLoggerReportHeader(text, m_resultMemo);
    m_repeaterSerial = header.repeaterSerial;
    std::vector<LoggerRecord> records;
    std::vector<qint64> serials;
    for (int offset : loggerRecordOffsets(text, header.count)) {
        records.push_back(decodeLoggerRecord(text, offset, m_resultMemo));
        if (records.back().complete)
            serials.push_back(records.back().serial);
    }
    // The file's loggers in one statement, locked on a server before any
    // of its readings is stored.
    db::FileLoggers loggers(m_connection, std::move(serials));
    std::vector<RecordStoreOutcome> stored(records.size());
    std::vector<db::ReportReading> readings;
    std::vector<size_t> storedAt;
    for (size_t i = 0; i < records.size(); ++i)
        if (std::optional<db::ReportReading> reading = readingOf(records[i], stored[i])) {
            reading->loggers = &loggers;
            readings.push_back(*std::move(reading));
            storedAt.push_back(i);
        }
    const std::vector<db::StoredReportReading> rows =
        db::storeReportReadings(m_connection, readings);
    for (size_t k = 0; k < rows.size(); ++k) {
        RecordStoreOutcome& one = stored[storedAt[k]];
        one.stored = true;
        one.loggerCreated = rows[k].loggerCreated;
        one.loggerUpdated = rows[k].loggerUpdated;
        one.reference = rows[k].reference;
    }
    for (size_t i = 0; i < records.size(); ++i)
        plog(records[i], std::move(stored[i]), outcome);
    startProgram(
        {QString::fromLatin1(kBelquistProgram), {QStringLiteral("t+")}, WindowMode::Normal});
}

std::optional<db::ReportReading> AnalysisStep::readingOf(const LoggerRecord& record,
                                                         RecordStoreOutcome& outcome) const {
    // A record whose decoding stopped early, or whose date is no real day,
    // stores nothing.
    if (!record.complete) {
        outcome.notStoredReason = record.failure;
        return std::nullopt;
    }
    const std::optional<int> day = db::parseDateFormToDayNumber(record.readingDate);
    if (!day) {
        outcome.notStoredReason =
            QStringLiteral("the reading date %1 is not a real day").arg(record.readingDate);
        return std::nullopt;
    }
    db::ReportReading reading;
    reading.serial = record.serial;
    reading.repeaterSerial = m_repeaterSerial;
    reading.phoneNumber = m_phoneNumber;
    reading.values = {record.leak, record.level, record.spread, *day};
    reading.storageDay = m_storageDay;
    reading.alertTo = m_alertTo ? &*m_alertTo : nullptr;
    return reading;
}

void AnalysisStep::plog(const LoggerRecord& record, RecordStoreOutcome stored,
                        AnalysisOutcome& outcome) {
    if (!stored.notStoredReason.isEmpty()) {
        qCInfo(lcDecode) << "record" << record.number() << "not stored:" << stored.notStoredReason;
        outcome.notStored << QStringLiteral("record %1 not stored: %2")
                                 .arg(record.number())
                                 .arg(stored.notStoredReason);
    }
    outcome.records.push_back(std::move(stored));
}

} // namespace tplus::analyzer
