#pragma once

#include "connection.h"
#include "latest_values.h"
#include "leak_alerts.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace tplus::db {

// A logger's row as storing a reading of it needs it.
struct LoggerState {
    QString reference;
    std::optional<int> day;
    bool leak = false;
    QString coordx;
    QString coordy;
};

// The loggers of one message file, read in one statement before its
// readings are stored. On a server that statement locks their rows in serial
// order, so that two analyzers storing reports of the same loggers take
// turns (and never wait for each other crosswise). The readings stored with
// it keep it up to date. Throws DatabaseError when the select is refused.
class FileLoggers {
public:
    FileLoggers(Connection& connection, std::vector<qint64> serials);
    // The logger as stored now (nullopt: none of this serial), or nullptr
    // for a serial not read here.
    std::optional<LoggerState>* find(qint64 serial);

private:
    std::map<qint64, std::optional<LoggerState>> m_loggers;
};

// One reading of a logger report, as the analyzer decoded it.
struct ReportReading {
    qint64 serial = 0;
    int repeaterSerial = 0;
    QString phoneNumber;
    ReadingValues values; // status is the leak bit
    int storageDay = 0;   // DT: the processing day
    // Where the alert goes when this reading turns its logger into a leak;
    // none: no alerts.
    const AlertRecipients* alertTo = nullptr;
    // The file's loggers read (and locked) before; none: read here.
    FileLoggers* loggers = nullptr;
};

struct StoredReportReading {
    QString reference;          // the reference the reading was stored under
    bool loggerCreated = false; // the serial was new
    bool loggerUpdated = false; // the latest values were rewritten
    bool alertRaised = false;   // the logger became a leak: its alert is recorded
};

// Stores one reading of a report in one transaction: the logger found by its
// serial (created, with its decimal serial as reference, when new), the
// reading row, and the logger's latest values by the one rule; and, when the
// logger was no leak (or new) and this reading made it one, its leak alert.
// Throws
// DatabaseError when a statement is refused; nothing of the reading stays.
// Inside a larger transaction (a message file's) a failure leaves that one
// unable to commit: its caller rolls it back whole.
StoredReportReading storeReportReading(Connection& connection, const ReportReading& reading);

// The readings of one report, in order, as storeReportReading stores each;
// on a server those of distinct loggers read before into their file's
// loggers go in one statement (one round trip for the report).
std::vector<StoredReportReading> storeReportReadings(Connection& connection,
                                                     const std::vector<ReportReading>& readings);

} // namespace tplus::db
