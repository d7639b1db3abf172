#include "outbox_queue.h"

#include "ansi_text_file.h"
#include "clock.h"
#include "io_error.h"
#include "program_directory.h"
#include "timestamp_name.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tplus::gateway {

OutboxLine OutboxLine::split(const QByteArray& line) {
    const qsizetype separator = line.indexOf(';');
    if (separator < 0)
        return {QByteArray(), line};
    return {line.left(separator), line.mid(separator + 1)};
}

QString OutboxLine::unsafeReason() const {
    for (const char c : number)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '"')
            return QStringLiteral("The number holds a quote or a control character");
    if (text.contains('\x1A') || text.contains('\x1B'))
        return QStringLiteral("The text holds Ctrl-Z or ESC");
    return {};
}

OutboxQueue::OutboxQueue(QString folder) : m_folder(std::move(folder)) {}

QString OutboxQueue::folder() const {
    return m_folder.isEmpty() ? programPath(QStringLiteral("outbox")) : m_folder;
}

QString OutboxQueue::failedFolder() const {
    return QFileInfo(folder()).absoluteDir().filePath(QStringLiteral("failed"));
}

bool OutboxQueue::isComplete(const QString& fileName) {
    return !fileName.startsWith(QLatin1Char('.')) &&
           !fileName.endsWith(QLatin1String(".tmp"), Qt::CaseInsensitive);
}

QStringList OutboxQueue::listFiles() const {
    const QDir dir(folder());
    if (!dir.exists())
        return {};
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (isComplete(name))
            names.append(name);
    return names;
}

namespace {
const QString kClaimPrefix = QStringLiteral(".sending.");
} // namespace

bool OutboxQueue::isClaimed(const QString& fileName) {
    return fileName.startsWith(kClaimPrefix) && fileName.size() > kClaimPrefix.size();
}

QString OutboxQueue::originalName(const QString& fileName) {
    return isClaimed(fileName) ? fileName.mid(kClaimPrefix.size()) : fileName;
}

QString OutboxQueue::claim(const QString& fileName) const {
    const QDir dir(folder());
    const QString claimed = kClaimPrefix + fileName;
    // A rename that never replaces: an earlier claim's lines are not lost.
    if (QFile::exists(dir.filePath(claimed)))
        return {};
    QFile file(dir.filePath(fileName));
    if (QFileInfo(file).isDir())
        throw IoError(
            QStringLiteral("Cannot send \"%1\": it is a folder, not a file").arg(file.fileName()));
    if (!file.rename(dir.filePath(claimed)))
        throw IoError(QStringLiteral("Cannot rename file \"%1\" to \"%2\". %3")
                          .arg(file.fileName(), claimed, file.errorString()));
    return claimed;
}

QStringList OutboxQueue::claimedFiles() const {
    const QDir dir(folder());
    if (!dir.exists())
        return {};
    QStringList names;
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase))
        if (isClaimed(name))
            names.append(name);
    return names;
}

QList<QByteArray> OutboxQueue::readLines(const QString& fileName) const {
    QFile file(QDir(folder()).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(file.fileName(), file.errorString()));
    const QByteArray data = file.readAll();
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            end = data.size();
        QByteArray line = data.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        start = end + 1;
    }
    return lines;
}

void OutboxQueue::keepLines(const QString& fileName, const QList<QByteArray>& lines) const {
    const QString path = QDir(folder()).filePath(fileName);
    if (!lines.isEmpty()) {
        writeRawLines(path, lines);
        return;
    }
    QFile file(path);
    if (file.exists() && !file.remove())
        throw IoError(
            QStringLiteral("Cannot delete file \"%1\". %2").arg(path, file.errorString()));
}

QString OutboxQueue::moveToFailed(const QString& fileName, const QByteArray& line,
                                  const QList<QByteArray>& reason) const {
    const QString failed = failedFolder();
    if (!QDir().mkpath(failed))
        throw IoError(cannotCreateFileText(failed, QStringLiteral("Cannot create the folder")));
    const QString stem = QDir(failed).filePath(originalName(fileName) + QLatin1Char('-') +
                                               timestampName(Clock::currentDateTime()));
    QString path = stem;
    for (int n = 2; QFile::exists(path); ++n)
        path = stem + QLatin1Char('-') + QString::number(n);
    QList<QByteArray> lines{line};
    lines += reason;
    writeRawLines(path, lines);
    return path;
}

} // namespace tplus::gateway
