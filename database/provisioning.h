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

// Whether a new empty SQLite file may be made beside a logger database of
// another name: a name mistyped in databases.ini must not become a new empty
// database while the site's own sits next to it.
enum class NewDatabase {
    BesideNoOther, // refused when the folder holds another logger database
    Allowed,       // the operator said so ("--new")
};

// Makes a database with our schema when it is missing or holds no tables;
// a database that already holds tables is never touched. A missing SQLite
// file reached through an alias is not made (Failed, saying why and how to
// make it all the same) when its folder holds a logger database that no
// alias names, unless newDatabase allows it; a file named as such is the
// operator's word.
ProvisionResult provision(const QString& aliasOrFile,
                          NewDatabase newDatabase = NewDatabase::BesideNoOther);
// Both aliases of the program directory when targets is empty.
QList<ProvisionResult> provisionAll(const QStringList& targets,
                                    NewDatabase newDatabase = NewDatabase::BesideNoOther);

// Adds to an existing logger database what our schema holds beside the
// Part's tables and it lacks (AlreadyThere when nothing was missing).
ProvisionResult upgrade(const QString& aliasOrFile);
QList<ProvisionResult> upgradeAll(const QStringList& targets);

} // namespace tplus::db
