#pragma once

#include "connection.h"

#include <QString>

namespace tplus::db {

// The values a repeater reports about itself, as stored in Repetidor, and the
// serial it is looked up by.
struct RepeaterSettings {
    QString ecu;
    QString rtc;
    QString num1;
    QString num2;
    QString pst;
    QString pdur;
    QString prt;
    QString pday;
    QString reporttime;
    QString reportday;
    QString lsc;
    QString freq;
    QString serial;
};

enum class RepeaterStored { Inserted, Updated };

// A repeater whose serial is not stored yet gets a new row (carrying its
// serial, so that its next report finds it); otherwise every row with the
// sender's phone number takes the reported values. Throws DatabaseError when
// a statement is refused.
RepeaterStored storeRepeaterSettings(Connection& connection, const RepeaterSettings& settings,
                                     const QString& phoneNumber);

} // namespace tplus::db
