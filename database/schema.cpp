#include "schema.h"

#include "case_fold.h"
#include "database_access.h"
#include "leak_alerts.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tplus::db {

namespace {

QString rowKey(const QString& driver) {
    return driver == QLatin1String("QPSQL") ? QStringLiteral("SERIAL PRIMARY KEY")
                                            : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString boolean(const QString& driver) {
    return driver == QLatin1String("QPSQL") ? QStringLiteral("BOOLEAN") : QStringLiteral("INTEGER");
}

} // namespace

const QList<TableColumns>& schemaTables() {
    static const QList<TableColumns> tables = {
        {QStringLiteral("Tarvolin"),
         {"n", "nserie", "referencia_gis", "coordx", "coordy", "ubicacion", "nserierep", "telefono",
          "estado", "nivel", "dispersion", "fecha", "reportday"}},
        {QStringLiteral("Recepcion_Tplus"),
         {"DT", "nserie", "referencia_gis", "nivel", "dispersion", "estado", "fecha", "telefono",
          "ecurep"}},
        {QStringLiteral("Repetidor"),
         {"nserie", "telefono", "Ecu", "rtc", "num1", "num2", "pst", "pdur", "prt", "pday",
          "reporttime", "reportday", "lsc", "freq"}},
        {QStringLiteral("Almacen"), {"nserie"}},
        {QStringLiteral("ftp"), {"server", "user", "pass", "port", "passive"}},
    };
    return tables;
}

QList<SchemaAddition> schemaAdditions(const QString& driver) {
    using Kind = SchemaAddition::Kind;
    QList<SchemaAddition> additions;
    // The reference indexes are built on the case fold: SQLite has it from
    // every connection, PostgreSQL as a function of the database.
    if (driver == QLatin1String("QPSQL"))
        additions.append({QString::fromLatin1(kCaseFoldFunction),
                          Kind::Function,
                          postgresCaseFoldFunction(),
                          {}});
    additions += {
        // One row per message file stored, in the transaction of its rows: a
        // file found again is recognised and never stored twice.
        {QString::fromLatin1(kProcessedFilesTable),
         Kind::Table,
         QStringLiteral("CREATE TABLE processed_files (name VARCHAR(255), size INTEGER, "
                        "content_hash VARCHAR(64), stored_day INTEGER)"),
         {}},
        {QStringLiteral("processed_files_identity"),
         Kind::Index,
         QStringLiteral("CREATE UNIQUE INDEX processed_files_identity ON processed_files "
                        "(content_hash, size, name)"),
         {}},
        {QStringLiteral("tarvolin_nserie"),
         Kind::Index,
         QStringLiteral("CREATE UNIQUE INDEX tarvolin_nserie ON Tarvolin (nserie)"),
         {}},
        // The exact text after the fold gives the lists their order straight
        // from the index, with no sort and no fold computed.
        {QStringLiteral("tarvolin_referencia_fold_exact"),
         Kind::Index,
         QStringLiteral("CREATE INDEX tarvolin_referencia_fold_exact ON Tarvolin "
                        "(tplus_fold(referencia_gis), referencia_gis)"),
         {QStringLiteral("tarvolin_referencia"), QStringLiteral("tarvolin_referencia_fold")}},
        {QStringLiteral("tarvolin_fecha"),
         Kind::Index,
         QStringLiteral("CREATE INDEX tarvolin_fecha ON Tarvolin (fecha)"),
         {}},
        // The filters: "Leak" and "Missed" by status, patrol loggers by day.
        {QStringLiteral("tarvolin_estado_fecha"),
         Kind::Index,
         QStringLiteral("CREATE INDEX tarvolin_estado_fecha ON Tarvolin (estado, fecha)"),
         {}},
        {QStringLiteral("tarvolin_nserierep_fecha"),
         Kind::Index,
         QStringLiteral("CREATE INDEX tarvolin_nserierep_fecha ON Tarvolin (nserierep, fecha)"),
         {}},
        {QStringLiteral("recepcion_nserie_fecha"),
         Kind::Index,
         QStringLiteral("CREATE INDEX recepcion_nserie_fecha ON Recepcion_Tplus (nserie, fecha)"),
         {}},
        {QStringLiteral("recepcion_referencia_fold_fecha"),
         Kind::Index,
         QStringLiteral("CREATE INDEX recepcion_referencia_fold_fecha ON Recepcion_Tplus "
                        "(tplus_fold(referencia_gis), fecha)"),
         {QStringLiteral("recepcion_referencia_fecha")}},
        // The history grid matches the exact reference; the searches go by day.
        {QStringLiteral("recepcion_referencia_exact_fecha"),
         Kind::Index,
         QStringLiteral("CREATE INDEX recepcion_referencia_exact_fecha ON Recepcion_Tplus "
                        "(referencia_gis, fecha)"),
         {}},
        {QStringLiteral("recepcion_fecha_referencia_fold"),
         Kind::Index,
         QStringLiteral("CREATE INDEX recepcion_fecha_referencia_fold ON Recepcion_Tplus "
                        "(fecha, tplus_fold(referencia_gis), referencia_gis)"),
         {QStringLiteral("recepcion_fecha_referencia")}},
        {QStringLiteral("repetidor_nserie"),
         Kind::Index,
         QStringLiteral("CREATE INDEX repetidor_nserie ON Repetidor (nserie)"),
         {}},
        {QStringLiteral("repetidor_telefono"),
         Kind::Index,
         QStringLiteral("CREATE INDEX repetidor_telefono ON Repetidor (telefono)"),
         {}},
        // One row per leak alert, in the transaction of the reading that
        // raised it; what went out is kept beside it, so that a kill, a
        // restart or a second analyzer never sends it twice.
        {QString::fromLatin1(kLeakAlertsTable),
         Kind::Table,
         QStringLiteral("CREATE TABLE leak_alerts (id %1, raised_at VARCHAR(32), nserie INTEGER, "
                        "referencia_gis VARCHAR(255), nivel INTEGER, dispersion INTEGER, "
                        "fecha INTEGER, coordx VARCHAR(20), coordy VARCHAR(20), "
                        "sms_to VARCHAR(1000), mail_to VARCHAR(1000), sms_claim VARCHAR(200), "
                        "sms_queued_at VARCHAR(32), mail_claim VARCHAR(200), "
                        "mail_claimed_at VARCHAR(32), mail_sent_at VARCHAR(32), "
                        "mail_failure VARCHAR(1000))")
             .arg(rowKey(driver)),
         {}},
        {QString::fromLatin1(kAlertDigestsTable),
         Kind::Table,
         QStringLiteral("CREATE TABLE alert_digests (day INTEGER PRIMARY KEY, claim VARCHAR(200), "
                        "claimed_at VARCHAR(32), sent_at VARCHAR(32), failure VARCHAR(1000))"),
         {}},
    };
    return additions;
}

QStringList schemaStatements(const QString& driver) {
    const bool pg = driver == QLatin1String("QPSQL");
    const QString user = pg ? QStringLiteral("\"user\"") : QStringLiteral("user");
    // Dates are whole day numbers since 30 December 1899.
    QStringList statements{
        QStringLiteral("CREATE TABLE Tarvolin (n %1, nserie INTEGER, referencia_gis VARCHAR(255), "
                       "coordx VARCHAR(20), coordy VARCHAR(20), ubicacion VARCHAR(255), "
                       "nserierep INTEGER DEFAULT 0, telefono VARCHAR(40), estado INTEGER, "
                       "nivel INTEGER, dispersion INTEGER, fecha INTEGER, reportday INTEGER)")
            .arg(rowKey(driver)),
        QStringLiteral("CREATE TABLE Recepcion_Tplus (DT INTEGER, nserie INTEGER, "
                       "referencia_gis VARCHAR(255), nivel INTEGER, dispersion INTEGER, "
                       "estado INTEGER, fecha INTEGER, telefono VARCHAR(40), ecurep INTEGER)"),
        QStringLiteral("CREATE TABLE Repetidor (nserie VARCHAR(40), telefono VARCHAR(40), "
                       "Ecu VARCHAR(40), rtc VARCHAR(255), num1 VARCHAR(255), num2 VARCHAR(255), "
                       "pst VARCHAR(255), pdur VARCHAR(255), prt VARCHAR(255), pday VARCHAR(255), "
                       "reporttime VARCHAR(255), reportday VARCHAR(255), lsc VARCHAR(255), "
                       "freq VARCHAR(255))"),
        QStringLiteral("CREATE TABLE Almacen (nserie INTEGER)"),
        QStringLiteral("CREATE TABLE ftp (server VARCHAR(255), %1 VARCHAR(255), pass VARCHAR(255), "
                       "port INTEGER, passive %2)")
            .arg(user, boolean(driver)),
    };
    for (const SchemaAddition& addition : schemaAdditions(driver))
        statements << addition.statement;
    statements
        << QStringLiteral(
               "INSERT INTO ftp (server, %1, pass, port, passive) VALUES ('', '', '', 21, %2)")
               .arg(user, pg ? QStringLiteral("TRUE") : QStringLiteral("1"));
    return statements;
}

void createSchema(Connection& connection) {
    if (!connection.tables().isEmpty())
        throw DatabaseError(QStringLiteral("Database \"%1\" already holds tables; left unchanged")
                                .arg(connection.spec().describe()));
    connection.beginTransaction();
    for (const QString& statement : schemaStatements(connection.spec().driver)) {
        if (!connection.exec(statement)) {
            connection.database().rollback();
            throw DatabaseError(QStringLiteral("Cannot create the schema in \"%1\": %2")
                                    .arg(connection.spec().describe(), connection.lastError()));
        }
    }
    connection.commit();
}

namespace {

SchemaCheck cannotRead(const QString& path, const QString& engineReason) {
    ConnectionSpec spec = resolveAlias(path);
    const QString access = databaseAccessProblem(spec, false);
    return {false,
            QStringLiteral("%1 cannot be opened, so whether it is a logger database is not "
                           "known: %2")
                .arg(path, access.isEmpty() ? engineReason : access),
            true};
}

SchemaCheck checkDatabase(QSqlDatabase db, const QString& label) {
    const QStringList present = db.tables(QSql::Tables);
    for (const TableColumns& t : schemaTables()) {
        QString found;
        for (const QString& name : present)
            if (name.compare(t.table, Qt::CaseInsensitive) == 0)
                found = name;
        if (found.isEmpty())
            return {false, QStringLiteral("%1 is not a logger database: table %2 is missing")
                               .arg(label, t.table)};
        const QSqlRecord record = db.record(found);
        for (const QString& column : t.columns)
            if (record.indexOf(column) < 0)
                return {false,
                        QStringLiteral("%1 is not a logger database: column %2.%3 is missing")
                            .arg(label, t.table, column)};
    }
    return {true, QString()};
}

} // namespace

SchemaCheck checkSchema(Connection& connection) {
    return checkDatabase(connection.database(), connection.spec().describe());
}

SchemaCheck checkSchemaFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return {false, QStringLiteral("%1: file not found").arg(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cannotRead(path, file.errorString());
    const QByteArray magic = file.read(16);
    if (magic != QByteArray("SQLite format 3\0", 16))
        return {false, QStringLiteral("%1 is not a database file").arg(path)};
    file.close();

    static QAtomicInt checks;
    const QString name = QStringLiteral("tplus-check-%1").arg(checks.fetchAndAddRelaxed(1));
    SchemaCheck result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        // Opening is lazy: the first read tells whether this user gets in.
        QSqlQuery probe(db);
        if (!db.open() || !probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QString why = db.isOpen() ? probe.lastError().text() : db.lastError().text();
            probe = QSqlQuery();
            result = cannotRead(path, why);
        } else {
            probe = QSqlQuery();
            result = checkDatabase(db, path);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace tplus::db
