#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tplus::test {

// A folder on a small tmpfs of its own, for writes that meet a full disk or
// a read-only file system (which holds for root too). Mounting needs the
// right to (root in the test machine); without it the folder is not mounted
// and the test skips.
class TmpfsFolder {
public:
    explicit TmpfsFolder(const QString& size = QStringLiteral("200k"));
    ~TmpfsFolder();
    TmpfsFolder(const TmpfsFolder&) = delete;
    TmpfsFolder& operator=(const TmpfsFolder&) = delete;

    bool mounted() const { return m_mounted; }
    // Why it is not mounted.
    const QString& reason() const { return m_reason; }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Takes the free space with a filler file until at most `leftBytes`
    // remain (tmpfs counts whole pages).
    void fill(qint64 leftBytes = 0);
    qint64 freeBytes() const;
    // Mounts it again read-only; false when that is refused.
    bool makeReadOnly();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};

} // namespace tplus::test
