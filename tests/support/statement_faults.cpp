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

// PostgreSQL: a trigger that fails for this connection's server process
// only, so other connections and later tests go on unharmed.
void failPostgresStatements(db::Connection& connection, const QString& when, db::Refusal refusal,
                            const QString& condition, bool everywhere) {
    const int backend =
        everywhere ? 0 : connection.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    const int n = triggers.fetch_add(1);
    // 53100 is the engine's full disk, 23514 a check constraint.
    const QString code =
        refusal == db::Refusal::Unavailable ? QStringLiteral("53100") : QStringLiteral("23514");
    const QString function =
        QStringLiteral(
            "CREATE FUNCTION tplus_test_fault_%1() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN IF %2 IN (0, pg_backend_pid()) THEN RAISE EXCEPTION 'made to fail by "
            "the test' USING ERRCODE = '%3'; END IF; IF TG_OP = 'DELETE' THEN RETURN "
            "OLD; END IF; RETURN NEW; END $$")
            .arg(n)
            .arg(backend)
            .arg(code);
    const QString trigger =
        QStringLiteral("CREATE TRIGGER tplus_test_fault_%1 %2 FOR EACH ROW %3 EXECUTE FUNCTION "
                       "tplus_test_fault_%1()")
            .arg(n)
            .arg(when, condition.isEmpty() ? QString() : "WHEN (" + condition + ")");
    if (!connection.exec(function) || !connection.exec(trigger))
        throw std::runtime_error(connection.lastError().toStdString());
}

} // namespace

void failStatements(db::Connection& connection, const QString& when, db::Refusal refusal,
                    const QString& condition) {
    if (!connection.spec().isSqlite()) {
        failPostgresStatements(connection, when, refusal, condition, false);
        return;
    }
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
    const QString sql =
        QStringLiteral("CREATE TEMP TRIGGER tplus_test_fault_%1 %2 %3 BEGIN %4 END")
            .arg(triggers.fetch_add(1))
            .arg(when, condition.isEmpty() ? QString() : "WHEN " + condition, action);
    if (!connection.exec(sql))
        throw std::runtime_error(connection.lastError().toStdString());
}

void refuseEverywhere(db::Connection& connection, const QString& when, const QString& condition) {
    if (!connection.spec().isSqlite()) {
        failPostgresStatements(connection, when, db::Refusal::Data, condition, true);
        return;
    }
    const QString sql =
        QStringLiteral("CREATE TRIGGER tplus_test_refusal_%1 %2 WHEN %3 BEGIN SELECT "
                       "RAISE(ABORT, 'made to fail by the test'); END")
            .arg(triggers.fetch_add(1))
            .arg(when, condition);
    if (!connection.exec(sql))
        throw std::runtime_error(connection.lastError().toStdString());
}

} // namespace tplus::test
