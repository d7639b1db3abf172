#pragma once

#include <QString>

namespace tplus {

// The settings file of the gateway service, which also names the program
// directory of an installed suite.
inline constexpr const char* kServiceDefaultsFile = "/etc/default/tplus-gateway";
// The program directory of an installed suite when its defaults file names none.
inline constexpr const char* kInstalledProgramDirectory = "/var/lib/tplus";

// Whether an executable in this folder is an installed one: the system's
// folders are read-only to the suite, so its data lives elsewhere.
bool isSystemProgramFolder(const QString& executableDir);

// The last TPLUS_HOME= of the defaults file when it names an absolute folder,
// else kInstalledProgramDirectory.
QString
installedProgramDirectory(const QString& defaultsFile = QLatin1String(kServiceDefaultsFile));

} // namespace tplus
