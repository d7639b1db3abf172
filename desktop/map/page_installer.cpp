#include "page_installer.h"

#include "io_error.h"
#include "shipped_file.h"

#include <QDir>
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
    const QString fromCanonical = QFileInfo(shippedFolder).canonicalFilePath();
    if (!fromCanonical.isEmpty() && fromCanonical == QFileInfo(programFolder).canonicalFilePath())
        return result;
    for (const QString& name : shippedPageFiles()) {
        try {
            switch (tplus::installShippedFile(name, programFolder, shippedFolder)) {
            case tplus::ShippedFileInstall::Copied:
                result.copied.append(name);
                break;
            case tplus::ShippedFileInstall::NotShipped:
                result.problems.append(
                    QStringLiteral("Shipped page \"%1\" is missing; not installed")
                        .arg(from.filePath(name)));
                break;
            case tplus::ShippedFileInstall::AlreadyThere:
                break;
            }
        } catch (const tplus::IoError& error) {
            result.problems.append(error.text());
        }
    }
    return result;
}

} // namespace tplus::desktop
