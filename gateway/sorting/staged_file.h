#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tplus::gateway {

// A file written whole under a hidden name beside its final one
// (".NAME.staged", which no reader of "*.vesk", "alarma*.sms" or the
// history takes) and made visible later by one rename. Between the two, the
// sorting pass records the entry in its ledger: a kill before the record
// leaves only a staged file, which is dropped and the entry sorted again; a
// kill after it leaves a staged file that the next load of the ledger makes
// visible. So an entry's file appears once, whatever the moment of a kill.
QString stagedPathOf(const QString& finalPath);
// Throws IoError with the final path when it cannot be written.
void stageFile(const QString& finalPath, const QList<QByteArray>& lines);
bool isStaged(const QString& finalPath);
// Renames the staged file to its final name, never over an existing file,
// and makes the rename reach the disk. False when nothing was staged there;
// throws IoError when the rename fails.
bool publishStaged(const QString& finalPath);
void discardStaged(const QString& finalPath);
// Final paths of the files staged in this folder.
QStringList stagedFilesIn(const QString& folder);

} // namespace tplus::gateway
