// tplus_fold as a loadable SQLite extension: ".load /usr/lib/tplus/tplus_fold"
// in the sqlite3 shell lets it write, check (PRAGMA integrity_check) and dump
// the logger databases, whose indexes use the fold.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "case_fold_sqlite.h"

// The entry point SQLite derives from the file name tplus_fold.so.
extern "C" __attribute__((visibility("default"))) int
sqlite3_tplusfold_init(sqlite3* handle, char** error, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    const int rc = tplus::db::createFoldFunction(handle);
    if (rc != SQLITE_OK && error)
        *error = sqlite3_mprintf("cannot create %s: %s", tplus::db::kCaseFoldFunction,
                                 sqlite3_errmsg(handle));
    return rc;
}
