#pragma once

#include <QFileDevice>
#include <QString>

namespace tplus::test {

// A file or folder that this process cannot write to until release() (or
// the end of the object). Root writes through permission bits, so as root it
// is a read-only bind mount over itself; as anyone else its write bits are
// taken away. Either way creating, renaming or deleting in a folder fails,
// and so does writing a file.
class UnwritablePath {
public:
    explicit UnwritablePath(QString path);
    ~UnwritablePath();
    UnwritablePath(const UnwritablePath&) = delete;
    UnwritablePath& operator=(const UnwritablePath&) = delete;

    // False, with why(), when neither way worked.
    bool made() const { return m_how != How::None; }
    const QString& why() const { return m_why; }
    // Writable again.
    void release();

private:
    enum class How { None, BindMount, Permissions };
    QString m_path;
    How m_how = How::None;
    QFileDevice::Permissions m_permissions;
    QString m_why;
};

} // namespace tplus::test
