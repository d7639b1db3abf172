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

bool isAlias(const QString& aliasOrFile) {
    for (const char* alias : {kFixedAlias, kLiftAndShiftAlias})
        if (aliasOrFile.compare(QLatin1String(alias), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A logger database in the folder of path that neither alias leads to: the
// site's own, when a name in databases.ini is mistyped. Empty when none.
QString otherLoggerDatabaseBeside(const QString& path) {
    QStringList named;
    for (const char* alias : {kFixedAlias, kLiftAndShiftAlias}) {
        const ConnectionSpec spec = resolveAlias(QString::fromLatin1(alias));
        if (spec.isSqlite())
            named << QFileInfo(spec.databaseName).absoluteFilePath();
    }
    const QDir folder = QFileInfo(path).absoluteDir();
    // A folder of message files is large: a bounded look, names in order.
    constexpr int kMostFiles = 10000;
    const QFileInfoList files =
        folder.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (qsizetype i = 0; i < files.size() && i < kMostFiles; ++i) {
        const QString file = files.at(i).absoluteFilePath();
        if (!named.contains(file) && checkSchemaFile(file).ok)
            return file;
    }
    return QString();
}

} // namespace

ProvisionResult provision(const QString& aliasOrFile, NewDatabase newDatabase) {
    const ConnectionSpec spec = resolveAlias(aliasOrFile);
    ProvisionResult result = resultFor(aliasOrFile, spec);
    try {
        if (!spec.refusal.isEmpty())
            throw DatabaseError(spec.refusal);
        bool madeNew = false;
        if (spec.isSqlite()) {
            const QFileInfo info(spec.databaseName);
            if (!QDir().mkpath(info.absolutePath()))
                throw DatabaseError(
                    QStringLiteral("cannot make folder %1").arg(info.absolutePath()));
            if (!info.exists() && newDatabase == NewDatabase::BesideNoOther &&
                isAlias(aliasOrFile)) {
                if (const QString other = otherLoggerDatabaseBeside(spec.databaseName);
                    !other.isEmpty())
                    throw DatabaseError(
                        QStringLiteral("no database is there, and its folder holds the logger "
                                       "database %1: is the name in databases.ini mistyped? "
                                       "Nothing made; \"tplus-db create --new %2\" makes a new "
                                       "empty database all the same")
                            .arg(QDir::toNativeSeparators(other), aliasOrFile));
            }
            madeNew = !info.exists();
            if (madeNew) {
                // Made new only: a dangling link planted at the name is not followed.
                QFile file(spec.databaseName);
                if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                    throw DatabaseError(file.errorString());
                // Its group works in it; its ftp row will hold a password.
                file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup | QFileDevice::WriteGroup);
            }
        }
        auto connection = Connection::open(spec);
        if (!connection->tables().isEmpty()) {
            const SchemaCheck check = checkSchema(*connection);
            result.outcome = ProvisionOutcome::AlreadyThere;
            result.message =
                check.ok ? QStringLiteral("found an existing logger database, left unchanged")
                         : QStringLiteral("already holds tables, but not a logger database's "
                                          "(%1): left unchanged")
                               .arg(check.reason);
            return result;
        }
        createSchema(*connection);
        result.outcome = ProvisionOutcome::Created;
        result.message = madeNew ? QStringLiteral("created a new empty database")
                                 : QStringLiteral("created: the tables made in the empty database "
                                                  "that was there");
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

QList<ProvisionResult> provisionAll(const QStringList& targets, NewDatabase newDatabase) {
    QList<ProvisionResult> results;
    for (const QString& target : targetsOrAliases(targets))
        results.append(provision(target, newDatabase));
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
