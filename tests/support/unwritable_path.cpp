#include "unwritable_path.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace tplus::test {

namespace {

QString lastSystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

UnwritablePath::UnwritablePath(QString path) : m_path(std::move(path)) {
    const QByteArray where = QFile::encodeName(m_path);
    if (::geteuid() == 0) {
        if (::mount(where.constData(), where.constData(), nullptr, MS_BIND, nullptr) != 0) {
            m_why = QStringLiteral("cannot bind %1 over itself: %2").arg(m_path, lastSystemError());
            return;
        }
        if (::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                    nullptr) != 0) {
            m_why =
                QStringLiteral("cannot remount %1 read-only: %2").arg(m_path, lastSystemError());
            ::umount2(where.constData(), MNT_DETACH);
            return;
        }
        m_how = How::BindMount;
        return;
    }
    m_permissions = QFile::permissions(m_path);
    constexpr QFileDevice::Permissions writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup |
        QFileDevice::WriteOther;
    if (!QFile::setPermissions(m_path, m_permissions & ~writeBits)) {
        m_why = QStringLiteral("cannot take the write permission of %1").arg(m_path);
        return;
    }
    m_how = How::Permissions;
}

UnwritablePath::~UnwritablePath() {
    release();
}

void UnwritablePath::release() {
    if (m_how == How::BindMount)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    else if (m_how == How::Permissions)
        QFile::setPermissions(m_path, m_permissions);
    m_how = How::None;
}

} // namespace tplus::test
