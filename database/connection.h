#pragma once

#include "alias.h"
#include "date_forms.h"
#include "error.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace tplus::db {

class Connection;
class TextList;

// A select opened on a connection, with all of its rows at hand: first,
// next, end, row count, and the columns of the current row by position.
// After opening, the current row is the first one (eof() when there is none).
class Query {
public:
    Query() = default;

    bool first();
    bool next();
    bool eof() const { return m_row >= m_rows.size(); }
    int recordCount() const { return static_cast<int>(m_rows.size()); }
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    QString columnName(int column) const;

    bool isNull(int column) const;
    QString asText(int column) const;
    qint64 asInteger(int column) const;
    // A date column: its day number, or its short date form of the regional settings.
    int asDayNumber(int column) const;
    QString asDateText(int column) const;
    bool asBool(int column) const;
    QVariant value(int column) const;

private:
    friend class Connection;
    std::vector<std::vector<QVariant>> m_rows;
    std::vector<QString> m_columns;
    size_t m_row = 0;
};

// Why the database refused: the statement or its values, or the database
// itself (busy, locked, read-only, disk full, connection lost), in which case
// the same work may go through later.
enum class Refusal { Data, Unavailable };

// A failure that may go away when the same work is run again: a conflict
// with another writer (serialisation failure, deadlock, a row another writer
// inserted first) or a lost connection to the server.
enum class Transient { No, Conflict, LostConnection };

// A statement or select the database refused; its text says which.
class DatabaseError : public Error {
public:
    explicit DatabaseError(const QString& text, Refusal refusal = Refusal::Data)
        : Error(text), m_refusal(refusal) {}
    Refusal refusal() const { return m_refusal; }
    bool unavailable() const { return m_refusal == Refusal::Unavailable; }

private:
    Refusal m_refusal;
};

// One connection to one alias. Every outside value is bound as a '?'
// parameter; DateText parameters become day numbers. SQLite runs in WAL
// mode with a busy time-out so that the programs share a file.
class Connection {
public:
    // Throws DatabaseError when the database cannot be opened.
    static std::unique_ptr<Connection> open(const QString& aliasOrFile);
    static std::unique_ptr<Connection> open(const ConnectionSpec& spec);
    // For a program's own work: a database file this user cannot read (or
    // write) is refused at once, naming the permission that is missing,
    // rather than refusing every statement later.
    enum class Work { Reading, Writing };
    static std::unique_ptr<Connection> openFor(const QString& aliasOrFile, Work work);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs a statement that returns no rows. False when it was refused; the
    // refusal is written to standard error and lastError() tells why.
    bool exec(const QString& sql, const QVariantList& params = {});
    // Rows changed by the last exec() that went through.
    int rowsAffected() const { return m_rowsAffected; }
    // Opens a select. Throws DatabaseError when it is refused.
    Query query(const QString& sql, const QVariantList& params = {});
    // The text of the first column of every row (the list fills), without
    // holding the rows as values. Throws DatabaseError when it is refused.
    QStringList firstColumn(const QString& sql, const QVariantList& params = {});
    // The same appended to a compact list: no text object a row.
    void firstColumn(const QString& sql, const QVariantList& params, TextList& into);
    // A select's rows straight from the SQLite engine, its statement prepared
    // once: row() reads each (false: a value it does not take). False when
    // not on SQLite or not taken; the caller then drops what row() read and
    // runs it again through query(), which tells any refusal.
    bool sqliteRows(const QString& sql, const QVariantList& params,
                    const std::function<bool(sqlite3_stmt*)>& row);
    // First column of the first row, or an invalid value when there is none.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // Whether a table of this name exists (any letter case). Throws
    // DatabaseError when the server cannot say.
    bool hasTable(const QString& name);
    bool hasColumn(const QString& table, const QString& column);
    QStringList tables();

    // Bulk work (provisioning, tests, benchmarks); the stores use Transaction.
    bool beginTransaction();
    bool commit();

    // Ends a select of the row a sequence is about to change, so that a
    // concurrent writer of the same row waits for this one on a server;
    // SQLite has one writer at a time anyway.
    QString rowLock() const {
        return m_spec.isSqlite() ? QString() : QStringLiteral(" FOR UPDATE");
    }

    const ConnectionSpec& spec() const { return m_spec; }
    QSqlDatabase database() const;
    QString lastError() const { return m_lastError; }
    Refusal lastRefusal() const { return m_lastRefusal; }
    bool inTransaction() const { return m_transactionDepth > 0; }
    // The most serious transient failure since clearTransient().
    Transient transientFailure() const { return m_transient; }
    void clearTransient() { m_transient = Transient::No; }
    // Opens the connection anew, e.g. once the server is back. Throws
    // DatabaseError (unavailable) when it cannot.
    void reconnect();
    // Set to stop writing refusals to standard error (tests of refusals).
    void setQuietRefusals(bool quiet) { m_quiet = quiet; }
    // Told every statement before it runs, with its values (tests that check
    // how the engine runs the statements of the stores).
    using StatementObserver = std::function<void(const QString& sql, const QVariantList& params)>;
    void setStatementObserver(StatementObserver observer) { m_observer = std::move(observer); }

private:
    explicit Connection(ConnectionSpec spec, QString connectionName);
    bool prepareAndRun(const QString& sql, const QVariantList& params, class QSqlQuery*& out);
    void refuse(const QString& sql, const QString& reason, Refusal refusal);
    DatabaseError selectRefused(const QString& sql) const;
    void noteServerRefusal(const class QSqlError& error);
    bool openDatabase(QString& why);
    bool reconnectedFor(const QString& sql, const class QSqlError& error);
    QString reasonOf(const class QSqlError& error) const;
    bool reconnectOrSayWhy();
    bool rerun(const QString& sql, const QVariantList& params, class QSqlQuery*& out);
    // Frees the statements that failed in the transaction just rolled back.
    void dropFailedStatements();
    friend class Transaction;

    ConnectionSpec m_spec;
    QString m_name;
    QString m_lastError;
    Refusal m_lastRefusal = Refusal::Data;
    int m_rowsAffected = 0;
    int m_transactionDepth = 0;
    bool m_quiet = false;
    Transient m_transient = Transient::No;
    // A server refused a statement of the open transaction, or a step of it
    // without a savepoint was rolled back: it may not commit.
    bool m_uncommittable = false;
    bool m_reconnecting = false;
    QString m_reconnectFailure;     // why the last reconnect failed, for the refusal
    bool m_reopenForWrites = false; // refused as read-only: a new handle before the next work
    StatementObserver m_observer;
    std::map<QString, std::unique_ptr<class QSqlQuery>> m_prepared;
    std::unique_ptr<class SqliteStatements> m_sqliteStatements;
    std::unique_ptr<class QSqlQuery> m_direct;
    // Failed inside a transaction: PostgreSQL refuses to free a prepared
    // statement until the transaction is rolled back.
    std::vector<std::unique_ptr<class QSqlQuery>> m_failed;
};

} // namespace tplus::db
