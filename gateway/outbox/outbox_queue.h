#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tplus::gateway {

// One outbox line: the number before the first ";", the text after it
// (further ";" included). A line without ";" is all text.
struct OutboxLine {
    QByteArray number;
    QByteArray text;
    static OutboxLine split(const QByteArray& line);
    // Why the line cannot go to the modem as it is, empty when it can: a
    // quote or a control byte in the number, or Ctrl-Z or ESC in the text,
    // would end the command or the message early and hand the rest of the
    // line to the modem as commands.
    QString unsafeReason() const;
};

// The folder "outbox" of the program directory and its files.
class OutboxQueue {
public:
    // Empty: the folder "outbox" of the program directory.
    explicit OutboxQueue(QString folder = {});

    QString folder() const;
    // The folder "failed" beside the outbox.
    QString failedFolder() const;

    // The complete plain files, sorted by name without regard to case. A
    // name beginning with "." or ending in ".tmp" is a file still being
    // written by its producer. A missing folder is an empty outbox.
    QStringList listFiles() const;
    static bool isComplete(const QString& fileName);

    // A file is sent from a private name of its own (".sending." and its
    // name), so that a producer's new file of the same name is a new file.
    // Returns the claimed name, or an empty name while an earlier claim of
    // that name still has lines. Throws IoError when it cannot rename.
    QString claim(const QString& fileName) const;
    // Claimed files left with lines by an earlier send (stopped, or ended
    // by a crash), in name order: they go first.
    QStringList claimedFiles() const;
    static bool isClaimed(const QString& fileName);
    // The name the producer gave a claimed file.
    static QString originalName(const QString& fileName);

    // The lines of a file; CR LF or a lone LF ends a line. Throws IoError.
    QList<QByteArray> readLines(const QString& fileName) const;
    // Rewrites the file with these lines, or deletes it when none are left.
    // Throws IoError.
    void keepLines(const QString& fileName, const QList<QByteArray>& lines) const;
    // Writes a line that is not sent, with why (the reason, the modem's
    // answer), to a new file of the failed folder named after the file it
    // came from; returns its path. Throws IoError.
    QString moveToFailed(const QString& fileName, const QByteArray& line,
                         const QList<QByteArray>& reason) const;

private:
    QString m_folder;
};

} // namespace tplus::gateway
