#pragma once

// The two "Import from file" menu commands (fixed and lift and shift).
//
// The main window calls them with its dialogs and the connection of the
// command's database ("t+" for the fixed command, "t+it" for the lift and
// shift one). ImportCommandHooks carries what belongs to the window:
//   confirmed    - after "Yes": point the window's queries at the command's
//                  database, set the status text (" Fixed Mode" /
//                  " Lift and Shift Mode") and clear the serial list;
//   refillList   - at the end, whatever the answers: fill the serial list as
//                  "All Tarvolin" does (also after a file that cannot be read);
//   launchBelquist - the belquist launch with the command's alias, which the
//                  command makes after the refill (launchBelquist() when unset).
//                  The caller must not launch belquist again.
// The file goes in as one transaction, under the dialogs' progress display;
// one notice at the end sums it up (lines imported and refused, the refusals,
// or that a cancelled import stored nothing). The lift and shift command
// first copies its database into backups/. A file that cannot be read ends
// the command with an IoError naming it.
// Both return whether the database changed (rows added or updated, or the
// lift and shift tables replaced).

#include "connection.h"
#include "dialogs.h"
#include "patrol_import.h"

#include <QDate>
#include <QString>

#include <functional>

namespace tplus::desktop {

inline const char* const kCsvFilter = "ficheros csv|*.csv";
inline const char* const kAddToDatabaseQuestion =
    "WARNING: it will add the data to the current DataBase, Continue?";
inline const char* const kOverwriteDatabaseQuestion =
    "WARNING:It will overwrite the current DataBase. Continue?";

struct ImportCommandHooks {
    std::function<void()> confirmed;
    std::function<void()> refillList;
    std::function<void(const QString& alias)> launchBelquist;
};

// One patrol file into a database as every import command takes it: the
// dialogs' progress display follows the lines; with replace, the database is
// first copied into backups/ and its logger tables are emptied in the file's
// own transaction. Throws what importPatrolLines and the copy throw.
PatrolImportReport importPatrolFileLines(Dialogs& dialogs, db::Connection& database,
                                         const QStringList& lines, const QString& source,
                                         bool replace);

bool importFromFileFixed(Dialogs& dialogs, db::Connection& fixedDb,
                         const ImportCommandHooks& hooks = {});
bool importFromFileLiftAndShift(Dialogs& dialogs, db::Connection& liftAndShiftDb,
                                const ImportCommandHooks& hooks = {});

// What became of the data when an import ended before its file was in:
// "Nothing was imported: the fixed data are unchanged."
QString nothingImportedText(bool liftAndShift);

} // namespace tplus::desktop
