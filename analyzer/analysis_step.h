#pragma once

#include "connection.h"
#include "leak_alerts.h"
#include "logger_report.h"
#include "reading_store.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tplus::analyzer {

struct RecordStoreOutcome {
    bool stored = false;        // a reading row was added
    bool loggerCreated = false; // the serial was new
    bool loggerUpdated = false; // the latest values were rewritten
    QString reference;          // the reference the reading was stored under
    QString notStoredReason;    // why nothing was stored
};

struct AnalysisOutcome {
    bool loggerReport = false; // "vesk"
    bool ecuReport = false;    // "ECU"
    bool psrReport = false;    // "PSR"
    // A marker that stands only in another letter case: nothing was analysed.
    bool markerInOtherCase = false;
    std::vector<RecordStoreOutcome> records;
    // Records that stored nothing, each with its reason.
    QStringList notStored;

    bool analysedSomething() const { return loggerReport || ecuReport || psrReport; }
};

// The analysis step: the three case-sensitive tests in order, each on the
// whole text. Writes the readable account into the result memo.
class AnalysisStep {
public:
    explicit AnalysisStep(db::Connection& connection);

    void setPhoneNumber(const QString& phoneNumber) { m_phoneNumber = phoneNumber; }
    const QString& phoneNumber() const { return m_phoneNumber; }
    int repeaterSerial() const { return m_repeaterSerial; }
    // Where the alert of a reading that makes its logger a leak goes; none:
    // no alerts. Recorded with the reading, sent after the commit.
    void setAlertRecipients(std::optional<db::AlertRecipients> to) { m_alertTo = std::move(to); }

    // Clears the result memo and analyses the text. Throws OperationError
    // (a header or hexadecimal field that is not a number) or
    // db::DatabaseError (a refused statement).
    AnalysisOutcome analyse(const QString& text);

    const QStringList& resultMemo() const { return m_resultMemo; }
    // The processing day of the last analyse(), taken once at its start.
    int storageDay() const { return m_storageDay; }

private:
    void analyseLoggerReport(const QString& text, AnalysisOutcome& outcome);
    // A decoded record's outcome, told in the memo's order.
    void plog(const LoggerRecord& record, RecordStoreOutcome stored, AnalysisOutcome& outcome);
    // The reading a record stores, or nothing with the reason in `outcome`.
    std::optional<db::ReportReading> readingOf(const LoggerRecord& record,
                                               RecordStoreOutcome& outcome) const;

    db::Connection& m_connection;
    QString m_phoneNumber;
    int m_repeaterSerial = 0;
    int m_storageDay = 0;
    QStringList m_resultMemo;
    std::optional<db::AlertRecipients> m_alertTo;
};

inline const char* const kBelquistProgram = "belquist.exe";

} // namespace tplus::analyzer
