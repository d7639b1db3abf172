#include "ansi_text_file.h"

#include "io_error.h"

#include <QFile>
#include <QSaveFile>

#include <array>
#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tplus {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks an unassigned byte (kept as Latin-1).
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char toAnsiChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == u || (kHigh[i] == 0 && u == 0x80 + i))
            return static_cast<char>(0x80 + i);
    return '?';
}

QList<QByteArray> splitLines(const QByteArray& data) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data.at(i);
        if (c == '\r' || c == '\n') {
            lines.append(data.mid(start, i - start));
            if (c == '\r' && i + 1 < data.size() && data.at(i + 1) == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < data.size())
        lines.append(data.mid(start));
    return lines;
}

bool syncToDisk(int handle) {
#ifdef Q_OS_UNIX
    return ::fsync(handle) == 0;
#else
    (void)handle;
    return true;
#endif
}

} // namespace

QByteArray toAnsi(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text)
        out.append(toAnsiChar(c));
    return out;
}

QString fromAnsi(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const unsigned char u = static_cast<unsigned char>(b);
        if (u >= 0x80 && u < 0xA0 && kHigh[u - 0x80] != 0)
            out.append(QChar(kHigh[u - 0x80]));
        else
            out.append(QChar(u));
    }
    return out;
}

void writeRawLines(const QString& path, const QList<QByteArray>& lines) {
    QByteArray content;
    for (const QByteArray& line : lines) {
        content.append(line);
        content.append("\r\n", 2);
    }
    writeWholeFile(path, content);
}

void refuseUnsafeWriteTarget(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return; // nothing there yet: the write makes a new regular file
    if (S_ISLNK(status.st_mode))
        throw IoError(cannotCreateFileText(path, QStringLiteral("The name is a symbolic link")));
    if (!S_ISREG(status.st_mode))
        throw IoError(cannotCreateFileText(path, QStringLiteral("The name is not a regular file")));
#else
    (void)path;
#endif
}

#ifdef Q_OS_UNIX
namespace {

// A new file beside the target, made with O_EXCL (never through a link) and
// the mode a new file gets from the umask, or the target's own mode.
int createTemporaryBeside(const QString& path, QByteArray& temporaryName) {
    const QByteArray target = QFile::encodeName(path);
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : target.left(slash + 1);
    const QByteArray name = slash < 0 ? target : target.mid(slash + 1);
    struct stat existing {};
    const bool exists = ::lstat(target.constData(), &existing) == 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = folder + '.' + name + '.' + QByteArray::number(::getpid()) + '.' +
                        QByteArray::number(attempt) + ".tmp";
        const int fd = ::open(temporaryName.constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            if (exists)
                (void)::fchmod(fd, existing.st_mode & 07777);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

} // namespace
#endif

void writeWholeFile(const QString& path, const QByteArray& content) {
    refuseUnsafeWriteTarget(path);
#ifdef Q_OS_UNIX
    // Our own temporary file and rename: the rename replaces whatever name is
    // there without following it, so a link planted after the check above is
    // replaced, never written through.
    QByteArray temporary;
    const int fd = createTemporaryBeside(path, temporary);
    if (fd < 0)
        throw IoError(cannotCreateFileText(path, QString::fromLocal8Bit(std::strerror(errno))));
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        throw IoError(cannotCreateFileText(path, QString::fromLocal8Bit(std::strerror(error))));
    };
    // A full disk can take part of the bytes, or fail only at the sync: check
    // each step, so a short file is never put in place.
    for (qsizetype written = 0; written < content.size();) {
        const ssize_t n = ::write(fd, content.constData() + written,
                                  static_cast<size_t>(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : ENOSPC);
        written += n;
    }
    if (!syncToDisk(fd))
        fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        throw IoError(cannotCreateFileText(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        throw IoError(cannotCreateFileText(path, QString::fromLocal8Bit(std::strerror(error))));
    }
#else
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw IoError(cannotCreateFileText(path, file.errorString()));
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw IoError(cannotCreateFileText(path, reason));
    };
    for (qsizetype written = 0; written < content.size();) {
        const qint64 n = file.write(content.constData() + written, content.size() - written);
        if (n <= 0)
            fail(file.errorString());
        written += n;
    }
    if (!file.flush())
        fail(file.errorString());
    if (!syncToDisk(file.handle()))
        fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!file.commit())
        throw IoError(cannotCreateFileText(path, file.errorString()));
#endif
}

void writeAnsiLines(const QString& path, const QStringList& lines) {
    QList<QByteArray> raw;
    raw.reserve(lines.size());
    for (const QString& line : lines)
        raw.append(toAnsi(line));
    writeRawLines(path, raw);
}

QList<QByteArray> readRawLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QString::fromLatin1(kFileNotFound));
    return splitLines(file.readAll());
}

QStringList ansiLines(const QByteArray& content) {
    QStringList out;
    for (const QByteArray& line : splitLines(content))
        out.append(fromAnsi(line));
    return out;
}

QStringList readAnsiLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QString::fromLatin1(kFileNotFound));
    return ansiLines(file.readAll());
}

} // namespace tplus
