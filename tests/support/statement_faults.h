#pragma once

#include "connection.h"

#include <QString>

namespace tplus::test {

// Makes every statement of one kind fail on one connection, through a
// trigger, e.g. failStatements(c, "BEFORE UPDATE ON Tarvolin",
// db::Refusal::Unavailable). Unavailable fails as a full disk would (the
// engine's own full-disk error), Data as a constraint does. Only that
// connection is hit, and only while it lasts.
// With a condition, only the rows it holds for ("NEW.nserie = 2").
void failStatements(db::Connection& connection, const QString& when, db::Refusal refusal,
                    const QString& condition = QString());
// The same refusal for its data on every connection of the database, the
// programs' own included; it lasts as long as the database.
void refuseEverywhere(db::Connection& connection, const QString& when, const QString& condition);

} // namespace tplus::test
