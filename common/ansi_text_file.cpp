#include "ansi_text_file.h"

#include "io_error.h"

#include <QFile>
#include <QSaveFile>

#include <array>
#include <cerrno>
#include <cstring>
#ifdef Q_OS_UNIX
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

void writeWholeFile(const QString& path, const QByteArray& content) {
    refuseUnsafeWriteTarget(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw IoError(cannotCreateFileText(path, file.errorString()));
    // A full disk can take part of the bytes, or fail only at the flush, and
    // commit() would still put the short file in place: check each step and
    // make the bytes reach the disk before the rename.
    const auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw IoError(cannotCreateFileText(path, reason));
    };
    // A short write is followed by another, which then tells why it stopped.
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
