#pragma once

#include "connection.h"

#include <QString>
#include <QStringList>

namespace tplus::db {

// What we add beside the Part's tables: the ledger of processed message
// files and the indexes of the lookups. An older database gets the missing
// ones from upgradeSchema(); `obsolete` names what an addition replaces.
struct SchemaAddition {
    enum class Kind { Table, Index, Function };
    QString name; // of the table, index or function
    Kind kind = Kind::Index;
    QString statement;
    QStringList obsolete; // indexes dropped when this one is made
};
QList<SchemaAddition> schemaAdditions(const QString& driver);

inline const char* const kProcessedFilesTable = "processed_files";

// The statements that make the five tables of the logger database, our
// additions and the single ftp row, for the connection's engine.
QStringList schemaStatements(const QString& driver);

// Makes the tables in an empty database. Throws DatabaseError when the
// database already holds tables or a statement is refused.
void createSchema(Connection& connection);

// Whether the database holds every table and column of our schema.
struct SchemaCheck {
    bool ok = false;
    QString reason; // what is missing or wrong, for the operator
    // The file could not be read at all: whether it is a logger database is
    // not known.
    bool unreadable = false;
};
SchemaCheck checkSchema(Connection& connection);
// Same for a file that may not be a database at all; never modifies it.
SchemaCheck checkSchemaFile(const QString& path);

// The tables and columns, for checks and tests.
struct TableColumns {
    QString table;
    QStringList columns;
};
const QList<TableColumns>& schemaTables();

} // namespace tplus::db
