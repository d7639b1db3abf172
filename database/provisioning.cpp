#include "provisioning.h"

#include "alias.h"
#include "connection.h"
#include "database_access.h"
#include "schema.h"
#include "schema_upgrade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tplus::db {

namespace {

// What a target leads to, before anything is tried on it.
ProvisionResult resultFor(const QString& aliasOrFile, const ConnectionSpec& spec) {
    ProvisionResult result;
    result.target = aliasOrFile;
    result.location = spec.describe();
    return result;
}

} // namespace

ProvisionResult provision(const QString& aliasOrFile) {
    const ConnectionSpec spec = resolveAlias(aliasOrFile);
    ProvisionResult result = resultFor(aliasOrFile, spec);
    try {
        if (!spec.refusal.isEmpty())
            throw DatabaseError(spec.refusal);
        if (spec.isSqlite()) {
            const QFileInfo info(spec.databaseName);
            if (!QDir().mkpath(info.absolutePath()))
                throw DatabaseError(
                    QStringLiteral("cannot make folder %1").arg(info.absolutePath()));
            if (!info.exists()) {
                // Made new only: a dangling link planted at the name is not followed.
                QFile file(spec.databaseName);
                if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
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

namespace {

QStringList targetsOrAliases(const QStringList& targets) {
    if (!targets.isEmpty())
        return targets;
    return {QString::fromLatin1(kFixedAlias), QString::fromLatin1(kLiftAndShiftAlias)};
}

} // namespace

QList<ProvisionResult> provisionAll(const QStringList& targets) {
    QList<ProvisionResult> results;
    for (const QString& target : targetsOrAliases(targets))
        results.append(provision(target));
    return results;
}

ProvisionResult upgrade(const QString& aliasOrFile) {
    const ConnectionSpec spec = resolveAlias(aliasOrFile);
    ProvisionResult result = resultFor(aliasOrFile, spec);
    try {
        if (const QString lacking = databaseAccessProblem(spec, true); !lacking.isEmpty())
            throw DatabaseError(lacking);
        auto connection = Connection::open(spec);
        const QStringList added = upgradeSchema(*connection);
        result.outcome =
            added.isEmpty() ? ProvisionOutcome::AlreadyThere : ProvisionOutcome::Upgraded;
        result.message = added.isEmpty()
                             ? QStringLiteral("up to date, left unchanged")
                             : QStringLiteral("added %1").arg(added.join(QStringLiteral(", ")));
    } catch (const DatabaseError& error) {
        result.outcome = ProvisionOutcome::Failed;
        result.message = error.text();
    }
    return result;
}

QList<ProvisionResult> upgradeAll(const QStringList& targets) {
    QList<ProvisionResult> results;
    for (const QString& target : targetsOrAliases(targets))
        results.append(upgrade(target));
    return results;
}

} // namespace tplus::db
