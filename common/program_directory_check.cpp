#include "program_directory_check.h"

#include "problem_sink.h"
#include "program_directory.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tplus {

namespace {

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString programDirectoryProblem(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const QString lead = QStringLiteral("The program directory %1 cannot be used: ")
                             .arg(QDir::toNativeSeparators(path));
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return lead + systemText(errno);
    if (!S_ISDIR(info.st_mode))
        return lead + systemText(ENOTDIR);
    // access() asks as this user and knows read-only mounts.
    if (::access(name.constData(), R_OK | W_OK | X_OK) != 0)
        return lead + systemText(errno);
    return QString();
}

QString requiredFileProblem(const QString& path, const QString& what) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("Cannot read %1 %2: %3")
            .arg(what, QDir::toNativeSeparators(path), systemText(errno));
    struct stat info {};
    const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    ::close(fd);
    if (folder)
        return QStringLiteral("Cannot read %1 %2: %3")
            .arg(what, QDir::toNativeSeparators(path), systemText(EISDIR));
    return QString();
}

std::optional<int> refuseUnusableProgramDirectory(const QStringList& requiredFiles) {
    const QString directory = programDirectory();
    QString problem = programDirectoryProblem(directory);
    for (const QString& file : requiredFiles)
        if (problem.isEmpty())
            problem = requiredFileProblem(QDir(directory).filePath(file),
                                          QStringLiteral("the settings file"));
    if (problem.isEmpty())
        return std::nullopt;
    reportProblem(problem);
    return 1;
}

} // namespace tplus
