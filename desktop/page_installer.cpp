#include "page_installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tplus::desktop {

const QStringList& shippedPageFiles() {
    static const QStringList files{
        QStringLiteral("google2.html"),
        QStringLiteral("marcarxy.html"),
        QStringLiteral("error.html"),
        QStringLiteral("tplus-map.js"),
        QStringLiteral("tplus-map.css"),
        QStringLiteral("leaflet/leaflet.js"),
        QStringLiteral("leaflet/leaflet.css"),
        QStringLiteral("leaflet/images/layers.png"),
        QStringLiteral("leaflet/images/layers-2x.png"),
        QStringLiteral("leaflet/images/marker-icon.png"),
        QStringLiteral("leaflet/images/marker-icon-2x.png"),
        QStringLiteral("leaflet/images/marker-shadow.png"),
    };
    return files;
}

PageInstallResult installMissingPages(const QString& shippedFolder, const QString& programFolder) {
    PageInstallResult result;
    const QDir from(shippedFolder);
    const QDir to(programFolder);
    const QString fromCanonical = QFileInfo(shippedFolder).canonicalFilePath();
    if (!fromCanonical.isEmpty() && fromCanonical == QFileInfo(programFolder).canonicalFilePath())
        return result;
    for (const QString& name : shippedPageFiles()) {
        const QString target = to.filePath(name);
        if (QFileInfo::exists(target))
            continue;
        const QString source = from.filePath(name);
        if (!QFileInfo::exists(source)) {
            result.problems.append(
                QStringLiteral("Shipped page \"%1\" is missing; not installed").arg(source));
            continue;
        }
        if (!to.mkpath(QFileInfo(name).path())) {
            result.problems.append(
                QStringLiteral("Cannot create the folder of \"%1\"").arg(target));
            continue;
        }
        // Through a temporary name, so a half-copied page is never taken for one.
        const QString partial = target + QStringLiteral(".part");
        QFile::remove(partial);
        if (!QFile::copy(source, partial) || !QFile::rename(partial, target)) {
            QFile::remove(partial);
            result.problems.append(
                QStringLiteral("Cannot copy \"%1\" to \"%2\"").arg(source, target));
            continue;
        }
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                     QFile::ReadOther);
        result.copied.append(name);
    }
    return result;
}

} // namespace tplus::desktop
