#include "schema_upgrade.h"

#include "schema.h"
#include "statement_steps.h"
#include "transaction.h"

namespace tplus::db {

bool hasIndex(Connection& connection, const QString& name) {
    if (connection.spec().isSqlite())
        return consultaValor(connection,
                             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                            "AND name = ?"),
                             {name})
            .has_value();
    return consultaValor(connection,
                         QStringLiteral("SELECT indexname FROM pg_indexes WHERE indexname = ?"),
                         {name.toLower()})
        .has_value();
}

QStringList upgradeSchema(Connection& connection) {
    const SchemaCheck check = checkSchema(connection);
    if (!check.ok)
        throw DatabaseError(check.reason);
    Transaction transaction(connection);
    QStringList added;
    for (const SchemaAddition& addition : schemaAdditions(connection.spec().driver)) {
        bool present = false;
        switch (addition.kind) {
        case SchemaAddition::Kind::Table:
            present = connection.hasTable(addition.name);
            break;
        case SchemaAddition::Kind::Index:
            present = hasIndex(connection, addition.name);
            break;
        case SchemaAddition::Kind::Column: {
            const qsizetype dot = addition.name.indexOf(QLatin1Char('.'));
            present = connection.hasColumn(addition.name.left(dot), addition.name.mid(dot + 1));
            break;
        }
        case SchemaAddition::Kind::Function:
            present = consultaValor(connection,
                                    QStringLiteral("SELECT proname FROM pg_proc WHERE proname = ?"),
                                    {addition.name})
                          .has_value();
            break;
        }
        if (present)
            continue;
        for (const QString& old : addition.obsolete)
            if (hasIndex(connection, old))
                ejecutaSQL(connection, QStringLiteral("DROP INDEX ") + old, {},
                           QStringLiteral("Cannot drop the index %1").arg(old));
        ejecutaSQL(connection, addition.statement, {},
                   QStringLiteral("Cannot add %1 to \"%2\"")
                       .arg(addition.name, connection.spec().describe()));
        added << addition.name;
    }
    transaction.commit();
    return added;
}

} // namespace tplus::db
