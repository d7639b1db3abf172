#pragma once

#include <QString>
#include <QStringList>

namespace tplus::db {

// Where an alias leads. SQLite by default; databases.ini in the program
// directory may point an alias at another file or at a PostgreSQL server:
//   t+=/srv/tplus/t+.mdb
//   t+it=postgresql://user@127.0.0.1:5432/tplusit
// An entry without a password leaves it to the PostgreSQL password file
// (~/.pgpass or PGPASSFILE). An entry with one ("user:password@") is only
// used while databases.ini is readable by its owner alone.
struct ConnectionSpec {
    QString alias;
    QString driver;       // "QSQLITE" or "QPSQL"
    QString databaseName; // file path for SQLite, database name for PostgreSQL
    QString host;
    int port = 0;
    QString user;
    QString password;
    // Set when the entry must not be used, saying why (never the password).
    QString refusal;

    bool isSqlite() const { return driver == QLatin1String("QSQLITE"); }
    // The file that holds the database, which the program may copy and
    // replace; empty for a database on a server, which keeps its own backups.
    QString databaseFile() const { return isSqlite() ? databaseName : QString(); }
    // For messages: the file or server, never the password.
    QString describe() const;
    // text with the password, should it appear, masked.
    QString masked(const QString& text) const;
};

inline const char* const kFixedAlias = "t+";
inline const char* const kLiftAndShiftAlias = "t+it";

// "t+" -> t+.mdb, "t+it" -> t+it.mdb in the program directory unless
// databases.ini says otherwise. Anything else is taken as a file path.
ConnectionSpec resolveAlias(const QString& aliasOrFile);
// Every problem of databases.ini, each naming the line, its text and what it
// expects (a line that is not alias=target, an unknown alias or scheme, an
// empty target, a folder that does not exist, a file that is not there, a
// password others can read); empty when it is sound or absent. Any problem
// but a missing file refuses the aliases (ConnectionSpec::refusal).
QStringList aliasFileProblems();
// The file name an alias has without databases.ini ("t+.mdb").
QString defaultFileName(const QString& alias);

} // namespace tplus::db
