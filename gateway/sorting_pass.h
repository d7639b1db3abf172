#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace tplus::gateway {

// What one sorting pass did.
struct SortingOutcome {
    QList<QByteArray> history; // header and text of every unread entry
    QStringList alarmFiles;
    QStringList messageFiles;
    QString historyFile;      // empty when there was no unread entry
    QStringList unreadAlarms; // alarms entered in the history only, with why
};

// Sorts the modem listing into alarm files, message files for the analyzer
// and the history, then starts corvath.exe (after unread entries) and, after
// a pause, vesk.exe. Files go to the program directory; alarm files under
// the alarm directory prefix. Throws OperationError when a file cannot be
// made: files already written stay, nothing is started.
class SortingPass {
public:
    using Clock = std::function<QDateTime()>;
    using LinesObserver = std::function<void(const QList<QByteArray>& lines)>;

    SortingPass(QString programDirectory, QString alarmDirectory, Clock clock = {});

    // Shown while the pass runs: the history list and the file being staged.
    void setHistoryObserver(LinesObserver observer) { m_onHistory = std::move(observer); }
    void setStagingObserver(LinesObserver observer) { m_onStaging = std::move(observer); }

    // Entries left unsorted by a pass that stopped are kept in pendingPath()
    // and sorted first by the next pass.
    SortingOutcome run(const QList<QByteArray>& listing);
    QString pendingPath() const;

    // prefix + time-stamp name + suffix, later by a millisecond while a file
    // of that name exists, so that no file is ever replaced.
    QString freshPath(const QString& prefix, const QString& suffix) const;

private:
    QDateTime now() const;
    QString alarmPath(const QString& name) const;
    // Writes the entries from this line on to pendingPath(); returns what to
    // add to the error that stopped the pass.
    QString keepUnsorted(const QList<QByteArray>& listing, qsizetype from) const;

    QString m_programDirectory;
    QString m_alarmDirectory;
    Clock m_clock;
    LinesObserver m_onHistory;
    LinesObserver m_onStaging;
};

} // namespace tplus::gateway
