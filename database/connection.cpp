#include "connection.h"

#include "case_fold.h"
#include "database_access.h"

#include "day_count.h"
#include "problem_sink.h"
#include "short_date.h"
#include "sqlite_first_column.h"
#include "sqlite_handle.h"
#include "sqlite_sidecars.h"
#include "sqlite_statements.h"
#include "text_list.h"

#include <QAtomicInt>
#include <QDate>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

Q_LOGGING_CATEGORY(lcDatabase, "database", QtWarningMsg)

namespace tplus::db {

namespace {

QAtomicInt connectionCounter;

// Dates travel as day numbers; a quoted date form that names no day refuses.
bool bindValue(QSqlQuery& q, int index, const QVariant& value, QString& why) {
    if (value.metaType() == QMetaType::fromType<DateText>()) {
        const DateText date = value.value<DateText>();
        const std::optional<int> day = parseDateFormToDayNumber(date.text);
        if (!day) {
            why = QStringLiteral("'%1' is not a valid date").arg(date.text);
            return false;
        }
        q.bindValue(index, *day);
        return true;
    }
    q.bindValue(index, value);
    return true;
}

// A savepoint's start and end and a commit on SQLite: run inside the write
// lock the transaction took, so never kept waiting by another writer (a
// statement that waits would wait again when run once more the usual way).
bool insideTheWriteLock(const QString& sql) {
    return sql.startsWith(QLatin1String("SAVEPOINT ")) ||
           sql.startsWith(QLatin1String("RELEASE SAVEPOINT ")) || sql == QLatin1String("COMMIT");
}

// Busy, locked, read-only, disk full, I/O, a lost connection: not the
// statement's fault, so the work is kept for later instead of refused.
Refusal refusalOf(const QSqlError& error, const ConnectionSpec& spec, const QSqlDatabase& db) {
    if (!db.isOpen())
        return Refusal::Unavailable;
    const QString code = error.nativeErrorCode();
    if (spec.isSqlite()) {
        bool ok = false;
        const int primary = code.toInt(&ok) & 0xff;
        if (!ok)
            return Refusal::Data;
        switch (primary) {
        case 5:  // SQLITE_BUSY
        case 6:  // SQLITE_LOCKED
        case 7:  // SQLITE_NOMEM
        case 8:  // SQLITE_READONLY
        case 9:  // SQLITE_INTERRUPT
        case 10: // SQLITE_IOERR
        case 11: // SQLITE_CORRUPT
        case 13: // SQLITE_FULL
        case 14: // SQLITE_CANTOPEN
        case 15: // SQLITE_PROTOCOL
        case 26: // SQLITE_NOTADB
            return Refusal::Unavailable;
        default:
            return Refusal::Data;
        }
    }
    // PostgreSQL: the class of the SQLSTATE. Connection, resources, operator
    // intervention, system errors, serialization and lock waits.
    static const QStringList unavailableClasses{"08", "53", "57", "58", "40", "XX"};
    // The server sends a code with every error; one without comes from the
    // client library: the connection is gone.
    if (code.isEmpty())
        return Refusal::Unavailable;
    if (code == QLatin1String("55P03") || code == QLatin1String("25006"))
        return Refusal::Unavailable;
    return unavailableClasses.contains(code.left(2)) ? Refusal::Unavailable : Refusal::Data;
}

Transient transientOf(const QSqlError& error, const ConnectionSpec& spec) {
    if (spec.isSqlite())
        return Transient::No; // one writer at a time, waited for by the busy time-out
    const QString code = error.nativeErrorCode();
    if (code.isEmpty() || code.startsWith(QLatin1String("08")) ||
        code.startsWith(QLatin1String("57P")))
        return Transient::LostConnection;
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") ||
        code == QLatin1String("23505"))
        return Transient::Conflict;
    return Transient::No;
}

// Statements that may simply run again on a new connection.
bool rerunnable(const QString& sql) {
    const QString head = sql.trimmed().left(9).toUpper();
    return head.startsWith(QLatin1String("SELECT")) || head.startsWith(QLatin1String("BEGIN"));
}

} // namespace

// ---- Query ----

bool Query::first() {
    m_row = 0;
    return !eof();
}

bool Query::next() {
    if (m_row < m_rows.size())
        ++m_row;
    return !eof();
}

QString Query::columnName(int column) const {
    if (column < 0 || column >= columnCount())
        return QString();
    return m_columns[static_cast<size_t>(column)];
}

QVariant Query::value(int column) const {
    if (eof() || column < 0 || column >= columnCount())
        return QVariant();
    return m_rows[m_row][static_cast<size_t>(column)];
}

bool Query::isNull(int column) const {
    return value(column).isNull();
}

QString Query::asText(int column) const {
    const QVariant v = value(column);
    return v.isNull() ? QString() : v.toString();
}

qint64 Query::asInteger(int column) const {
    const QVariant v = value(column);
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    return n;
}

int Query::asDayNumber(int column) const {
    return static_cast<int>(asInteger(column));
}

QString Query::asDateText(int column) const {
    if (isNull(column))
        return QString();
    return shortDateText(fromDayNumber(asDayNumber(column)));
}

bool Query::asBool(int column) const {
    const QVariant v = value(column);
    if (v.isNull())
        return false;
    const QString text = v.toString().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("t"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("f"))
        return false;
    return v.toLongLong() != 0;
}

// ---- Connection ----

Connection::Connection(ConnectionSpec spec, QString connectionName)
    : m_spec(std::move(spec)), m_name(std::move(connectionName)),
      m_sqliteStatements(std::make_unique<SqliteStatements>()) {}

Connection::~Connection() {
    m_failed.clear();
    m_sqliteStatements->clear();
    m_prepared.clear();
    m_direct.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

std::unique_ptr<Connection> Connection::open(const QString& aliasOrFile) {
    return open(resolveAlias(aliasOrFile));
}

std::unique_ptr<Connection> Connection::openFor(const QString& aliasOrFile, Work work) {
    const ConnectionSpec spec = resolveAlias(aliasOrFile);
    const QString problem = databaseAccessProblem(spec, work == Work::Writing);
    if (!problem.isEmpty())
        throw DatabaseError(problem, Refusal::Unavailable);
    return open(spec);
}

std::unique_ptr<Connection> Connection::open(const ConnectionSpec& spec) {
    const QString name =
        QStringLiteral("tplus-%1-%2").arg(spec.alias).arg(connectionCounter.fetchAndAddRelaxed(1));
    if (!spec.refusal.isEmpty())
        throw DatabaseError(spec.refusal, Refusal::Unavailable);
    if (spec.isSqlite() && !QFileInfo::exists(spec.databaseName))
        throw DatabaseError(
            QStringLiteral("Database \"%1\" not found: %2 (\"tplus-db create %1\" makes it)")
                .arg(spec.alias, spec.databaseName),
            Refusal::Unavailable);
    std::unique_ptr<Connection> connection(new Connection(spec, name));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(spec.driver, name);
        db.setDatabaseName(spec.databaseName);
        if (spec.isSqlite()) {
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        } else {
            db.setHostName(spec.host);
            db.setPort(spec.port);
            db.setUserName(spec.user);
            db.setPassword(spec.password);
            QString options = QStringLiteral("connect_timeout=10");
            if (!spec.connectOptions.isEmpty())
                options += QLatin1Char(';') + spec.connectOptions;
            db.setConnectOptions(options);
        }
    }
    QString why;
    if (!connection->openDatabase(why))
        throw DatabaseError(why, Refusal::Unavailable);
    return connection;
}

bool Connection::openDatabase(QString& why) {
    if (m_spec.isSqlite())
        followDatabasePermissions(m_spec.databaseName);
    {
        QSqlDatabase db = database();
        if (!db.open()) {
            why = QStringLiteral("Cannot open database \"%1\" (%2): %3")
                      .arg(m_spec.alias, m_spec.describe(), m_spec.masked(db.lastError().text()));
            return false;
        }
        if (m_spec.isSqlite())
            registerCaseFold(m_spec, db);
    }
    if (m_spec.isSqlite()) {
        // A file opened read-only refuses these: no new handle for them, which
        // would run them again, and again.
        const bool reconnecting = m_reconnecting;
        m_reconnecting = true;
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA busy_timeout=10000"));
        // A savepoint's copies of the pages it changes stay in memory (they
        // serve only its rollback), and the pages of a group of files stay
        // in the cache until its commit rather than being read and spilled
        // again: 32 MiB at most, taken as used.
        exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
        exec(QStringLiteral("PRAGMA cache_size=-32768"));
        // A checkpoint every 10,000 pages (40 MiB of write-ahead log) rather
        // than 1,000: the pages a backlog changes group after group are
        // copied into the database once a checkpoint, not once a group.
        exec(QStringLiteral("PRAGMA wal_autocheckpoint=10000"));
        m_reconnecting = reconnecting;
    }
    return true;
}

void Connection::reconnect() {
    m_failed.clear();
    m_sqliteStatements->clear();
    m_prepared.clear();
    m_direct.reset();
    m_transactionDepth = 0;
    m_uncommittable = false;
    database().close();
    QString why;
    if (!openDatabase(why))
        throw DatabaseError(why, Refusal::Unavailable);
}

void Connection::noteServerRefusal(const QSqlError& error) {
    // A server refuses the rest of the transaction then; SQLite goes on.
    if (m_transactionDepth > 0 && !m_spec.isSqlite())
        m_uncommittable = true;
    const Transient t = transientOf(error, m_spec);
    if (t != Transient::No && (m_transient == Transient::No || t == Transient::LostConnection))
        m_transient = t;
    // SQLite opens a file it cannot write read-only and keeps it so: only a
    // new handle writes once the file is writable again.
    constexpr int kSqliteReadOnly = 8;
    if (m_spec.isSqlite() && (error.nativeErrorCode().toInt() & 0xff) == kSqliteReadOnly)
        m_reopenForWrites = true;
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(m_name, false);
}

void Connection::refuse(const QString& sql, const QString& reason, Refusal refusal) {
    m_lastError = m_spec.masked(reason);
    m_lastRefusal = refusal;
    // Inside a transaction the refusal travels to the caller, who owns it.
    if (!m_quiet && m_transactionDepth == 0) {
        reportProblem(lcDatabase(), QStringLiteral("Statement refused by %1: %2 -- %3")
                                        .arg(m_spec.alias, sql, m_lastError));
    }
}

// A server that went away and came back: outside a transaction, a lost
// connection is opened anew, and a select or a BEGIN runs again on it once.
bool Connection::reconnectedFor(const QString& sql, const QSqlError& error) {
    m_reconnectFailure.clear();
    if (m_reconnecting || m_transactionDepth > 0 || !rerunnable(sql) ||
        transientOf(error, m_spec) != Transient::LostConnection)
        return false;
    return reconnectOrSayWhy();
}

// Opens the connection anew; what stopped it is kept for the refusal.
bool Connection::reconnectOrSayWhy() {
    try {
        reconnect();
    } catch (const DatabaseError& failure) {
        m_reconnectFailure = QString::fromUtf8(failure.what());
        return false;
    }
    return true;
}

// A server that cannot be reached again says why, not the client library's
// "no connection".
QString Connection::reasonOf(const QSqlError& error) const {
    return m_reconnectFailure.isEmpty() ? error.text() : m_reconnectFailure;
}

// Once only: a connection lost again is told as it is.
bool Connection::rerun(const QString& sql, const QVariantList& params, QSqlQuery*& out) {
    m_reconnecting = true;
    const bool ran = prepareAndRun(sql, params, out);
    m_reconnecting = false;
    return ran;
}

bool Connection::prepareAndRun(const QString& sql, const QVariantList& params, QSqlQuery*& out) {
    if (m_observer)
        m_observer(sql, params);
    // Closed by a reconnect that failed, or refused as read-only (a SQLite
    // handle stays so): nothing was sent yet, so open it first (outside a
    // transaction), or say why not.
    const bool canReopen = m_transactionDepth == 0 && !m_reconnecting;
    const bool reopen = m_reopenForWrites && canReopen;
    if (reopen)
        m_reopenForWrites = false;
    if (!database().isOpen() || reopen) {
        m_reconnectFailure = canReopen ? QString()
                                       : QStringLiteral("No connection to \"%1\" (%2)")
                                             .arg(m_spec.alias, m_spec.describe());
        if (!canReopen || !reconnectOrSayWhy()) {
            refuse(sql, m_reconnectFailure, Refusal::Unavailable);
            return false;
        }
    }
    if (params.isEmpty()) {
        // Statements without values run as they are: PostgreSQL cannot
        // prepare schema statements.
        m_direct = std::make_unique<QSqlQuery>(database());
        m_direct->setForwardOnly(true);
        if (!m_direct->exec(sql)) {
            const QSqlError error = m_direct->lastError();
            if (reconnectedFor(sql, error))
                return rerun(sql, params, out);
            refuse(sql, reasonOf(error), refusalOf(error, m_spec, database()));
            noteServerRefusal(error);
            return false;
        }
        out = m_direct.get();
        return true;
    }
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        auto q = std::make_unique<QSqlQuery>(database());
        q->setForwardOnly(true);
        if (!q->prepare(sql)) {
            const QSqlError error = q->lastError();
            q.reset();
            if (reconnectedFor(sql, error))
                return rerun(sql, params, out);
            // Values are bound, so a statement that cannot even be prepared
            // meets a schema or a database it was not written for.
            refuse(sql, reasonOf(error), Refusal::Unavailable);
            noteServerRefusal(error);
            return false;
        }
        it = m_prepared.emplace(sql, std::move(q)).first;
    }
    QSqlQuery& q = *it->second;
    for (int i = 0; i < params.size(); ++i) {
        QString why;
        if (!bindValue(q, i, params.at(i), why)) {
            refuse(sql, why, Refusal::Data);
            return false;
        }
    }
    if (!q.exec()) {
        const QSqlError error = q.lastError();
        q.finish();
        // A statement that failed may leave the prepared form unusable (schema change).
        if (m_transactionDepth > 0)
            m_failed.push_back(std::move(it->second));
        m_prepared.erase(it);
        if (reconnectedFor(sql, error))
            return rerun(sql, params, out);
        refuse(sql, reasonOf(error), refusalOf(error, m_spec, database()));
        noteServerRefusal(error);
        return false;
    }
    out = &q;
    return true;
}

bool Connection::exec(const QString& sql, const QVariantList& params) {
    // The store's statements straight on the engine; one it refuses runs
    // again the usual way, which tells why.
    if ((!params.isEmpty() || insideTheWriteLock(sql)) && m_spec.isSqlite() && !m_reopenForWrites &&
        database().isOpen()) {
        int changes = 0;
        if (m_sqliteStatements->run(sqliteHandleOf(database()), sql, params, changes)) {
            if (m_observer)
                m_observer(sql, params);
            m_rowsAffected = changes;
            return true;
        }
    }
    QSqlQuery* q = nullptr;
    if (!prepareAndRun(sql, params, q))
        return false;
    m_rowsAffected = q->numRowsAffected();
    q->finish();
    return true;
}

DatabaseError Connection::selectRefused(const QString& sql) const {
    const QString form = m_lastRefusal == Refusal::Unavailable
                             ? QStringLiteral("Select not run on \"%1\": %2 (%3)")
                             : QStringLiteral("Select refused by \"%1\": %2 (%3)");
    return DatabaseError(form.arg(m_spec.alias, m_lastError, sql), m_lastRefusal);
}

Query Connection::query(const QString& sql, const QVariantList& params) {
    // The stores' selects with values straight from the engine, as exec();
    // one it refuses runs again the usual way, which tells why.
    if (!params.isEmpty() && m_spec.isSqlite() && !m_reopenForWrites && database().isOpen()) {
        Query result;
        if (m_sqliteStatements->select(sqliteHandleOf(database()), sql, params, result.m_columns,
                                       result.m_rows)) {
            if (m_observer)
                m_observer(sql, params);
            return result;
        }
    }
    QSqlQuery* q = nullptr;
    if (!prepareAndRun(sql, params, q))
        throw selectRefused(sql);
    Query result;
    const QSqlRecord record = q->record();
    const int columns = record.count();
    result.m_columns.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c)
        result.m_columns.push_back(record.fieldName(c));
    while (q->next()) {
        std::vector<QVariant> row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(q->value(c));
        result.m_rows.push_back(std::move(row));
    }
    q->finish();
    return result;
}

QStringList Connection::firstColumn(const QString& sql, const QVariantList& params) {
    // A list of many thousand rows straight from the engine; anything it
    // does not take goes the usual way, which tells the refusal.
    if (m_spec.isSqlite() && !m_reopenForWrites) {
        if (std::optional<QStringList> values =
                sqliteFirstColumn(sqliteHandleOf(database()), sql, params)) {
            if (m_observer)
                m_observer(sql, params);
            return *std::move(values);
        }
    }
    QSqlQuery* q = nullptr;
    if (!prepareAndRun(sql, params, q))
        throw selectRefused(sql);
    QStringList values;
    while (q->next()) {
        const QVariant v = q->value(0);
        values.append(v.isNull() ? QString() : v.toString());
    }
    q->finish();
    return values;
}

void Connection::firstColumn(const QString& sql, const QVariantList& params, TextList& into) {
    if (m_spec.isSqlite() && !m_reopenForWrites &&
        sqliteFirstColumn(sqliteHandleOf(database()), sql, params, into)) {
        if (m_observer)
            m_observer(sql, params);
        return;
    }
    QSqlQuery* q = nullptr;
    if (!prepareAndRun(sql, params, q))
        throw selectRefused(sql);
    while (q->next())
        into.append(q->value(0).toString());
    q->finish();
}

bool Connection::sqliteRows(const QString& sql, const QVariantList& params,
                            const std::function<bool(sqlite3_stmt*)>& row) {
    if (!m_spec.isSqlite() || m_reopenForWrites || !database().isOpen() ||
        !m_sqliteStatements->select(sqliteHandleOf(database()), sql, params, row))
        return false;
    if (m_observer)
        m_observer(sql, params);
    return true;
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    Query q = query(sql, params);
    return q.eof() ? QVariant() : q.value(0);
}

QStringList Connection::tables() {
    if (m_spec.isSqlite())
        return database().tables(QSql::Tables);
    // Through the layer, so that a lost connection is told, and opened anew.
    QStringList names;
    for (Query q = query(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                        "table_schema = current_schema() AND table_type = 'BASE "
                                        "TABLE' ORDER BY table_name"));
         !q.eof(); q.next())
        names << q.asText(0);
    return names;
}

bool Connection::hasTable(const QString& name) {
    for (const QString& table : tables())
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Connection::hasColumn(const QString& table, const QString& column) {
    return database().record(table).indexOf(column) >= 0;
}

void Connection::dropFailedStatements() {
    m_failed.clear();
}

bool Connection::beginTransaction() {
    return database().transaction();
}

bool Connection::commit() {
    const bool committed = database().commit();
    m_failed.clear();
    return committed;
}

} // namespace tplus::db
