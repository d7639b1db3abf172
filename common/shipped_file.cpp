#include "shipped_file.h"

#include "ansi_text_file.h"
#include "io_error.h"
#include "working_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tplus {

QString shippedFilesDirectory() {
    return QCoreApplication::applicationDirPath();
}

ShippedFileInstall installShippedFile(const QString& name, const QString& programDir,
                                      const QString& shippedDir) {
    const QString target = QDir(programDir).filePath(name);
    const QString source = QDir(shippedDir).filePath(name);
    if (QFileInfo::exists(target))
        return ShippedFileInstall::AlreadyThere;
    if (!QFileInfo::exists(source))
        return ShippedFileInstall::NotShipped;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot read \"%1\". %2").arg(source, in.errorString()));
    const QStringList folderProblems = makeMissingFolders(programDir, {QFileInfo(name).path()});
    if (!folderProblems.isEmpty())
        throw IoError(folderProblems.first());
    // Whole or not at all: a half-copied file would count as adapted.
    writeWholeFile(target, in.readAll());
    return ShippedFileInstall::Copied;
}

} // namespace tplus
