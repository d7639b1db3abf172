#include "case_fold.h"

#include "sqlite_handle.h"

#include <sqlite3.h>

namespace tplus::db {

namespace {

void foldText(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(arguments[0]));
    const int bytes = sqlite3_value_bytes16(arguments[0]);
    const QString folded =
        QString::fromUtf16(text, bytes / static_cast<int>(sizeof(char16_t))).toCaseFolded();
    sqlite3_result_text16(context, folded.utf16(),
                          static_cast<int>(folded.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
}

} // namespace

int registerCaseFold(sqlite3* handle) {
    return sqlite3_create_function_v2(handle, kCaseFoldFunction, 1,
                                      SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, foldText, nullptr, nullptr, nullptr);
}

void registerCaseFold(const ConnectionSpec& spec, const QSqlDatabase& database) {
    sqlite3* raw = sqliteHandleOf(database);
    if (!raw)
        throw DatabaseError(
            QStringLiteral("No SQLite handle for \"%1\" (%2)").arg(spec.alias, spec.describe()),
            Refusal::Unavailable);
    const int rc = sqlite3_create_function_v2(
        raw, kCaseFoldFunction, 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
        foldText, nullptr, nullptr, nullptr);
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
