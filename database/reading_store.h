#pragma once

#include "connection.h"
#include "latest_values.h"
#include "leak_alerts.h"

#include <QString>

namespace tplus::db {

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

} // namespace tplus::db
