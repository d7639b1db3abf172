#include "working_folders.h"

#include <QDir>

#include <filesystem>
#include <system_error>

namespace tplus {

QStringList makeMissingFolders(const QString& base, const QStringList& folders) {
    QStringList problems;
    for (const QString& folder : folders) {
        if (folder.trimmed().isEmpty())
            continue;
        const QString path = QDir::cleanPath(QDir(base).absoluteFilePath(folder));
        std::error_code error;
        const std::filesystem::path target(path.toStdString());
        std::filesystem::create_directories(target, error);
        if (error || !std::filesystem::is_directory(target))
            problems << QStringLiteral("Cannot create the folder %1: %2")
                            .arg(path, error ? QString::fromLocal8Bit(error.message().c_str())
                                             : QStringLiteral("a file of that name is there"));
    }
    return problems;
}

} // namespace tplus
