#pragma once

#include "alias.h"

#include <QProcessEnvironment>
#include <QStringList>

namespace tplus::db {

// How an administrator opens a logger database by hand: the sqlite3 shell with
// the case fold loaded for a file, psql for a server.
struct ShellCommand {
    QString program;
    QStringList arguments;
    // Set for the shell only (PGPASSWORD from databases.ini): never an argument,
    // which every user of the machine can read.
    QProcessEnvironment environment;
};

// foldExtension: the loadable extension's path without ".so".
ShellCommand databaseShell(const ConnectionSpec& spec, const QString& foldExtension);

// PRAGMA integrity_check of an SQLite file with the case fold registered, read
// only: the problems it lists, or why the file could not be checked; empty
// when the file is sound.
QStringList integrityProblems(const QString& path);

} // namespace tplus::db
