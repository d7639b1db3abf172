#include "pda_link_settings.h"

#include "line_settings.h"
#include "program_directory.h"

#include <QDir>
#include <QFileInfo>

namespace tplus::desktop {

QString handheldRoot() {
    const QString path = programPath(QString::fromLatin1(kPdaSettingsFile));
    if (!QFileInfo::exists(path))
        return QString();
    const QString root = LineSettings::load(path).line(1).trimmed();
    if (root.isEmpty())
        return QString();
    return QDir(programDirectory()).absoluteFilePath(root);
}

} // namespace tplus::desktop
