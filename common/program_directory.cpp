#include "program_directory.h"

#include "installed_program_directory.h"

#include <QCoreApplication>
#include <QDir>

namespace tplus {

QString programDirectory() {
    const QString home = qEnvironmentVariable("TPLUS_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    const QString executableDir = QCoreApplication::applicationDirPath();
    // An installed program never writes beside itself.
    if (isSystemProgramFolder(executableDir))
        return installedProgramDirectory();
    return executableDir;
}

QString programPath(const QString& name) {
    return programDirectory() + QLatin1Char('/') + name;
}

} // namespace tplus
