#pragma once

#include "connection.h"
#include "repeater_config.h"

#include <QString>

namespace tplus::analyzer {

enum class RepeaterStoreOutcome { Inserted, Updated, Refused };

// A repeater whose serial is not stored yet gets a new row (carrying its
// serial, so that its next report finds it); otherwise every row with the
// sender's phone number takes the reported values.
RepeaterStoreOutcome storeRepeaterConfig(db::Connection& connection, const RepeaterConfig& config,
                                         const QString& phoneNumber);

// The two configuration reports: decode, then store.
RepeaterStoreOutcome ProcesaECU(db::Connection& connection, const QString& text,
                                const QString& phoneNumber);
RepeaterStoreOutcome ProcesaPSR(db::Connection& connection, const QString& text,
                                const QString& phoneNumber);

} // namespace tplus::analyzer
