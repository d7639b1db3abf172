#pragma once

#include "connection.h"

#include <QString>

namespace tplus::test {

// Makes every statement of one kind fail on one connection, through a
// trigger, e.g. failStatements(c, "BEFORE UPDATE ON Tarvolin",
// db::Refusal::Unavailable). Unavailable fails as a full disk would (the
// engine's own full-disk error), Data as a constraint does. Only that
// connection is hit, and only while it lasts.
void failStatements(db::Connection& connection, const QString& when, db::Refusal refusal);

} // namespace tplus::test
