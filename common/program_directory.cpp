#include "program_directory.h"

#include <QCoreApplication>
#include <QDir>

namespace tplus {

QString programDirectory() {
    const QString home = qEnvironmentVariable("TPLUS_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    return QCoreApplication::applicationDirPath();
}

QString programPath(const QString& name) {
    return programDirectory() + QLatin1Char('/') + name;
}

} // namespace tplus
