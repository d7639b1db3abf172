#include "staged_file.h"

#include "ansi_text_file.h"
#include "io_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tplus::gateway {

namespace {

constexpr const char* kStagedSuffix = ".staged";

// The folder's entry for a rename survives a power cut only once the
// folder itself is synced.
void syncFolder(const QString& folder) {
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (handle < 0)
        return;
    ::fsync(handle);
    ::close(handle);
}

} // namespace

QString stagedPathOf(const QString& finalPath) {
    const QFileInfo info(finalPath);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QLatin1String(kStagedSuffix));
}

void stageFile(const QString& finalPath, const QList<QByteArray>& lines) {
    const QString staged = stagedPathOf(finalPath);
    try {
        writeRawLines(staged, lines);
    } catch (const IoError& error) {
        // The operator knows the file by its own name.
        QString text = error.text();
        text.replace(staged, finalPath);
        throw IoError(text);
    }
}

bool isStaged(const QString& finalPath) {
    return QFileInfo::exists(stagedPathOf(finalPath));
}

bool publishStaged(const QString& finalPath) {
    const QString staged = stagedPathOf(finalPath);
    if (!QFileInfo::exists(staged))
        return false;
    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(finalPath);
    int result =
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename: the name was checked
        // unused when it was chosen.
        result = QFileInfo::exists(finalPath) ? (errno = EEXIST, -1)
                                              : std::rename(from.constData(), to.constData());
    }
    if (result != 0)
        throw IoError(cannotCreateFileText(QDir::toNativeSeparators(finalPath),
                                           QString::fromLocal8Bit(std::strerror(errno))));
    syncFolder(QFileInfo(finalPath).absolutePath());
    return true;
}

void discardStaged(const QString& finalPath) {
    QFile::remove(stagedPathOf(finalPath));
}

QStringList stagedFilesIn(const QString& folder) {
    QStringList finals;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QLatin1String(".*") + QLatin1String(kStagedSuffix)},
                                             QDir::Files | QDir::Hidden | QDir::System)) {
        const QString finalName = name.mid(1, name.size() - 1 - int(std::strlen(kStagedSuffix)));
        if (!finalName.isEmpty())
            finals << dir.filePath(finalName);
    }
    return finals;
}

} // namespace tplus::gateway
