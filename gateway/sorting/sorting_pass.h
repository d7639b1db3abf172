#pragma once

#include "io_error.h"
#include "listing_entries.h"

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
    QStringList historyFiles;  // one per sorted entry, made visible with its other files
    QStringList unreadAlarms;  // alarms entered in the history only, with why
    QStringList rejectedFiles; // their raw entries with the reason, in "rejected"
    // Storage positions whose entries are written to a file (now or by an
    // earlier pass): the only ones that may be deleted from the SIM.
    QList<int> deletablePositions;
};

// A pass that stopped on a file it could not make. keptAll: every entry it
// did not sort is kept in pendientes.txt, so each one counts as sorted.
// written: the files it made before it stopped, which stay.
class SortingStopped : public IoError {
public:
    SortingStopped(const QString& text, bool keptAll, SortingOutcome written)
        : IoError(text), m_keptAll(keptAll), m_written(std::move(written)) {}
    bool keptAll() const { return m_keptAll; }
    const SortingOutcome& written() const { return m_written; }

private:
    bool m_keptAll;
    SortingOutcome m_written;
};

// Sorts the modem listing into alarm files, message files for the analyzer
// and history files, then starts corvath.exe (after unread entries) and,
// after a pause, vesk.exe. Each entry's history is a file of its own, made
// visible with the entry's other files, so that a kill at any moment leaves
// it in one history file. Files go to the program directory; alarm files under
// the alarm directory prefix. Throws SortingStopped when a file cannot be
// made: files already written stay, nothing is started.
class SortingPass {
public:
    using Clock = std::function<QDateTime()>;
    using LinesObserver = std::function<void(const QList<QByteArray>& lines)>;

    SortingPass(QString programDirectory, QString alarmDirectory, Clock clock = {});

    // Shown while the pass runs: the history list and the file being staged.
    void setHistoryObserver(LinesObserver observer) { m_onHistory = std::move(observer); }
    void setStagingObserver(LinesObserver observer) { m_onStaging = std::move(observer); }

    // With a ledger, the modem's entries are sorted once each: a cut entry
    // is left for the next listing, a read one that was never sorted is
    // sorted, and one the ledger holds is only offered for deletion.
    void setLedgerPath(QString path) { m_ledgerPath = std::move(path); }
    // Records an entry that is none of the SIM's (an e-mail) as sorted into
    // these staged files, before they become visible.
    using EntryRecorder = std::function<bool(const ListingEntry& entry, const QStringList& staged)>;
    void setMailRecorder(EntryRecorder recorder) { m_mailRecorder = std::move(recorder); }

    // Entries left unsorted by a pass that stopped are kept in pendingPath()
    // and sorted first by the next pass.
    SortingOutcome runListing(const ParsedListing& listing);
    // Lines held whole: every "REC UN" header with the next line as its text.
    SortingOutcome run(const QList<QByteArray>& listing);
    QString pendingPath() const;

    // prefix + time-stamp name + suffix, later by a millisecond while a file
    // of that name exists, so that no file is ever replaced.
    QString freshPath(const QString& prefix, const QString& suffix) const;

private:
    QDateTime now() const;
    QString alarmPath(const QString& name) const;
    // Writes the entry's files, its history file among them; true when the
    // pause after a file is owed. The entry is recorded (record) before its
    // files become visible.
    using Record = std::function<void(const ListingEntry& entry, const QStringList& staged)>;
    bool sortEntry(const ListingEntry& entry, SortingOutcome& outcome, const Record& record);
    QString stageRejectedAlarm(const ListingEntry& entry, const QString& reason) const;
    // Staged files that no record names: a pass stopped before it recorded
    // their entry, which is sorted again.
    void dropUnrecordedStagedFiles() const;

    QString m_ledgerPath;
    EntryRecorder m_mailRecorder;
    QString m_programDirectory;
    QString m_alarmDirectory;
    Clock m_clock;
    LinesObserver m_onHistory;
    LinesObserver m_onStaging;
};

} // namespace tplus::gateway
