#pragma once

// The SQLite side of the case fold, compiled into the programs (after
// <sqlite3.h>) and into the loadable extension for the sqlite3 shell and
// other SQLite tools (after <sqlite3ext.h>), so that both fold alike.
#include "case_fold_name.h"

#include <QString>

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

// Deterministic and innocuous: the indexes and the schema use it.
int createFoldFunction(sqlite3* handle) {
    return sqlite3_create_function_v2(handle, kCaseFoldFunction, 1,
                                      SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, foldText, nullptr, nullptr, nullptr);
}

} // namespace
} // namespace tplus::db
