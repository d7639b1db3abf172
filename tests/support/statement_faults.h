#pragma once

#include "connection.h"

#include <QString>

namespace tplus::test {

// Makes every statement of one kind fail on one SQLite connection, through a
// temporary trigger, e.g. failStatements(c, "BEFORE UPDATE ON Tarvolin",
// db::Refusal::Unavailable). Unavailable fails as a full disk would (the
// engine's SQLITE_FULL), Data as a constraint does. Gone with the connection.
void failStatements(db::Connection& connection, const QString& when, db::Refusal refusal);

} // namespace tplus::test
