#include "tmpfs_folder.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace tplus::test {

TmpfsFolder::TmpfsFolder(const QString& size) {
    const QByteArray where = QFile::encodeName(m_dir.path());
    const QByteArray options = "size=" + size.toLatin1();
    if (::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) == 0)
        m_mounted = true;
    else
        m_reason = QStringLiteral("cannot mount a tmpfs on %1: %2")
                       .arg(m_dir.path(), QString::fromLocal8Bit(std::strerror(errno)));
}

TmpfsFolder::~TmpfsFolder() {
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool TmpfsFolder::makeReadOnly() {
    return m_mounted && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs",
                                MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

qint64 TmpfsFolder::freeBytes() const {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &info) != 0)
        return -1;
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

void TmpfsFolder::fill(qint64 leftBytes) {
    QFile filler(file(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::Append | QIODevice::Unbuffered))
        return;
    const QByteArray page(4096, 'x');
    while (freeBytes() > leftBytes && filler.write(page) == page.size()) {
    }
}

} // namespace tplus::test
