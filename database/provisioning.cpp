#include "provisioning.h"

#include "alias.h"
#include "connection.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tplus::db {

ProvisionResult provision(const QString& aliasOrFile) {
    ProvisionResult result;
    result.target = aliasOrFile;
    const ConnectionSpec spec = resolveAlias(aliasOrFile);
    result.location = spec.describe();
    try {
        if (spec.isSqlite()) {
            const QFileInfo info(spec.databaseName);
            if (!QDir().mkpath(info.absolutePath()))
                throw DatabaseError(
                    QStringLiteral("cannot make folder %1").arg(info.absolutePath()));
            if (!info.exists()) {
                QFile file(spec.databaseName);
                if (!file.open(QIODevice::WriteOnly))
                    throw DatabaseError(file.errorString());
            }
        }
        auto connection = Connection::open(spec);
        if (!connection->tables().isEmpty()) {
            result.outcome = ProvisionOutcome::AlreadyThere;
            result.message = QStringLiteral("already holds tables, left unchanged");
            return result;
        }
        createSchema(*connection);
        result.outcome = ProvisionOutcome::Created;
        result.message = QStringLiteral("created");
    } catch (const DatabaseError& error) {
        result.outcome = ProvisionOutcome::Failed;
        result.message = error.text();
    }
    return result;
}

QList<ProvisionResult> provisionAll(const QStringList& targets) {
    QStringList list = targets;
    if (list.isEmpty())
        list = {QString::fromLatin1(kFixedAlias), QString::fromLatin1(kLiftAndShiftAlias)};
    QList<ProvisionResult> results;
    for (const QString& target : list)
        results.append(provision(target));
    return results;
}

} // namespace tplus::db
