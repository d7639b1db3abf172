#include "statement_faults.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <atomic>
#include <stdexcept>

namespace tplus::test {

namespace {

void failAsFullDisk(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_error(context, "database or disk is full (made to fail by the test)", -1);
    sqlite3_result_error_code(context, SQLITE_FULL);
}

std::atomic<int> triggers{0};

} // namespace

void failStatements(db::Connection& connection, const QString& when, db::Refusal refusal) {
    const QVariant handle = connection.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw std::runtime_error("failStatements needs an SQLite connection");
    sqlite3* raw = *static_cast<sqlite3* const*>(handle.constData());
    if (sqlite3_create_function(raw, "tplus_test_full_disk", 0, SQLITE_UTF8, nullptr,
                                failAsFullDisk, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(raw));
    const QString action = refusal == db::Refusal::Unavailable
                               ? QStringLiteral("SELECT tplus_test_full_disk();")
                               : QStringLiteral("SELECT RAISE(ABORT, 'made to fail by the test');");
    const QString sql = QStringLiteral("CREATE TEMP TRIGGER tplus_test_fault_%1 %2 BEGIN %3 END")
                            .arg(triggers.fetch_add(1))
                            .arg(when, action);
    if (!connection.exec(sql))
        throw std::runtime_error(connection.lastError().toStdString());
}

} // namespace tplus::test
