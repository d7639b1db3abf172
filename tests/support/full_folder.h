#pragma once

#include <QString>
#include <QTemporaryDir>

namespace tplus::test {

// A folder on a small tmpfs of its own, for writes that meet a full disk.
// Mounting needs the right to (root in the test machine); without it the
// folder is not mounted and the test skips.
class FullFolder {
public:
    explicit FullFolder(const QString& size = QStringLiteral("200k"));
    ~FullFolder();
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    bool mounted() const { return m_mounted; }
    // Why it is not mounted.
    const QString& reason() const { return m_reason; }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Takes the free space with a filler file until at most `leftBytes`
    // remain (tmpfs counts whole pages).
    void fill(qint64 leftBytes = 0);
    qint64 freeBytes() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};

} // namespace tplus::test
