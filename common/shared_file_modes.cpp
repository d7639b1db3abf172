#include "shared_file_modes.h"

#include "problem_sink.h"

#include <QDir>
#include <QFile>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tplus {

namespace {

QString groupName(gid_t gid) {
    const group* entry = ::getgrgid(gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(gid);
}

} // namespace

void shareWhatThisProgramMakes(const QString& programDirectory) {
    const mode_t previous = ::umask(0);
    ::umask((previous & ~S_IRWXG) | ((previous & S_IRWXU) >> 3));
    const QByteArray path = QFile::encodeName(programDirectory);
    struct stat info {};
    // Only a folder its group may write is shared (not the programs' own).
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        !(info.st_mode & S_IWGRP) || (info.st_mode & S_ISGID))
        return;
    if (info.st_uid == ::geteuid() && ::chmod(path.constData(), info.st_mode | S_ISGID) == 0)
        return;
    // Files made here take this user's group; only a directory of that group
    // needs nothing more.
    if (info.st_gid == ::getegid())
        return;
    reportProblem(QStringLiteral("The program directory %1 is of group %2 but lacks the "
                                 "set-group-id bit: what this program makes there is of group "
                                 "%3, which other users of %2 cannot replace "
                                 "(chmod g+s %1 mends it)")
                      .arg(QDir::toNativeSeparators(programDirectory), groupName(info.st_gid),
                           groupName(::getegid())));
}

} // namespace tplus
