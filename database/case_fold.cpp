#include "case_fold.h"

#include "sqlite_handle.h"

#include <sqlite3.h>

#include "case_fold_sqlite.h"

namespace tplus::db {

int registerCaseFold(sqlite3* handle) {
    return createFoldFunction(handle);
}

void registerCaseFold(const ConnectionSpec& spec, const QSqlDatabase& database) {
    sqlite3* raw = sqliteHandleOf(database);
    if (!raw)
        throw DatabaseError(
            QStringLiteral("No SQLite handle for \"%1\" (%2)").arg(spec.alias, spec.describe()),
            Refusal::Unavailable);
    const int rc = createFoldFunction(raw);
    if (rc != SQLITE_OK)
        throw DatabaseError(
            QStringLiteral("Cannot register the case fold on \"%1\" (%2): %3")
                .arg(spec.alias, spec.describe(), QString::fromUtf8(sqlite3_errmsg(raw))),
            Refusal::Unavailable);
}

QString postgresCaseFoldFunction() {
    return QStringLiteral("CREATE FUNCTION tplus_fold(text) RETURNS text LANGUAGE sql IMMUTABLE "
                          "STRICT PARALLEL SAFE AS $$ SELECT lower($1 COLLATE \"und-x-icu\") $$");
}

} // namespace tplus::db
