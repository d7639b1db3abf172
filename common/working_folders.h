#pragma once

#include <QString>
#include <QStringList>

namespace tplus {

// Makes each missing folder (a name relative to base, or an absolute path).
// Returns one line per folder that could not be made, naming it and why;
// empty when every folder is there.
QStringList makeMissingFolders(const QString& base, const QStringList& folders);

} // namespace tplus
