#pragma once

#include "connection.h"
#include "logger_report.h"

#include <QDate>
#include <QString>

namespace tplus::analyzer {

// What the message as a whole gives each of its records.
struct ReportContext {
    int repeaterSerial = 0;
    QString phoneNumber;
    QDate today; // the processing day, stored as DT
};

struct RecordStoreOutcome {
    bool stored = false;        // a reading row was added
    bool loggerCreated = false; // the serial was new
    bool loggerUpdated = false; // the latest values were rewritten
    QString reference;          // the reference the reading was stored under
    QString notStoredReason;    // why nothing was stored
};

// Stores one decoded record: finds the logger by serial (creating it with
// its decimal serial as reference when new), adds the reading row and moves
// the logger's latest values up when this reading is its newest. A record
// whose decoding stopped early, or whose date is not a real day, stores
// nothing. A select the database refuses throws db::DatabaseError.
RecordStoreOutcome storeLoggerRecord(db::Connection& connection, const LoggerRecord& record,
                                     const ReportContext& context);

} // namespace tplus::analyzer
