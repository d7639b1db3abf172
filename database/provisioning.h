#pragma once

#include <QString>
#include <QStringList>

namespace tplus::db {

enum class ProvisionOutcome { Created, AlreadyThere, Upgraded, Failed };

struct ProvisionResult {
    QString target;   // alias or file as given
    QString location; // what it resolved to
    ProvisionOutcome outcome = ProvisionOutcome::Failed;
    QString message;
};

// Makes a database with our schema when it is missing or holds no tables;
// a database that already holds tables is never touched.
ProvisionResult provision(const QString& aliasOrFile);
// Both aliases of the program directory when targets is empty.
QList<ProvisionResult> provisionAll(const QStringList& targets);

// Adds to an existing logger database what our schema holds beside the
// Part's tables and it lacks (AlreadyThere when nothing was missing).
ProvisionResult upgrade(const QString& aliasOrFile);
QList<ProvisionResult> upgradeAll(const QStringList& targets);

} // namespace tplus::db
