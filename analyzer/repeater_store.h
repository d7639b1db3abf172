#pragma once

#include "connection.h"
#include "repeater_table.h"

#include <QString>

namespace tplus::analyzer {

using RepeaterStoreOutcome = db::RepeaterStored;

// The two configuration reports: decode, then store. Throw OperationError
// for a field that is not hexadecimal, db::DatabaseError for a refusal.
RepeaterStoreOutcome ProcesaECU(db::Connection& connection, const QString& text,
                                const QString& phoneNumber);
RepeaterStoreOutcome ProcesaPSR(db::Connection& connection, const QString& text,
                                const QString& phoneNumber);

} // namespace tplus::analyzer
