#include "sorting_pass.h"

#include "alarm_conversion.h"
#include "ansi_text_file.h"
#include "clock.h"
#include "fault_point.h"
#include "io_error.h"
#include "pause.h"
#include "pending_entries.h"
#include "program_start.h"
#include "sorted_ledger.h"
#include "staged_file.h"
#include "timestamp_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <optional>

Q_LOGGING_CATEGORY(lcSorting, "gateway.sorting", QtWarningMsg)

namespace tplus::gateway {

namespace {

constexpr int kPausePerFile = 1000;
constexpr int kPauseBeforeAnalyzer = 5000;

bool containsNoCase(const QByteArray& text, const char* needle) {
    return text.toLower().contains(QByteArray(needle).toLower());
}

// The SIM's entries among these are written to a file now.
void recordSorted(std::optional<SortedLedger>& ledger, const QList<ListingEntry>& entries) {
    if (!ledger)
        return;
    QList<QByteArray> identities;
    for (const ListingEntry& entry : entries)
        if (entry.fromModem)
            identities << entry.identity();
    ledger->add(identities);
}

} // namespace

SortingPass::SortingPass(QString programDirectory, QString alarmDirectory, Clock clock)
    : m_programDirectory(std::move(programDirectory)), m_alarmDirectory(std::move(alarmDirectory)),
      m_clock(std::move(clock)) {}

QDateTime SortingPass::now() const {
    return m_clock ? m_clock() : tplus::Clock::currentDateTime();
}

QString SortingPass::freshPath(const QString& prefix, const QString& suffix) const {
    return unusedTimestampPath(prefix, suffix, now()).path;
}

QString SortingPass::alarmPath(const QString& name) const {
    const QString path = m_alarmDirectory + name;
    // A relative prefix (or none) means the program folder, where the
    // gateway works.
    return QDir::isRelativePath(path) ? m_programDirectory + QLatin1Char('/') + path : path;
}

QString SortingPass::pendingPath() const {
    return m_programDirectory + QStringLiteral("/pendientes.txt");
}

QString SortingPass::stageRejectedAlarm(const ListingEntry& entry, const QString& reason) const {
    const QString folder = m_programDirectory + QStringLiteral("/rejected");
    QDir().mkpath(folder);
    const QString path = freshPath(folder + QStringLiteral("/alarma"), QStringLiteral(".sms"));
    stageFile(path, {entry.header, entry.text, toAnsi(reason)});
    return path;
}

void SortingPass::dropUnrecordedStagedFiles() const {
    QStringList folders{m_programDirectory, m_programDirectory + QStringLiteral("/rejected"),
                        m_programDirectory + QStringLiteral("/histo"),
                        QFileInfo(alarmPath(QStringLiteral("alarma"))).absolutePath()};
    folders.removeDuplicates();
    for (const QString& folder : folders)
        for (const QString& path : stagedFilesIn(folder)) {
            qCInfo(lcSorting).noquote() << "dropping" << stagedPathOf(path)
                                        << ": its entry was not recorded and is sorted again";
            discardStaged(path);
        }
}

bool SortingPass::sortEntry(const ListingEntry& entry, SortingOutcome& outcome,
                            const Record& record) {
    bool pauseOwed = false;
    const QByteArray& header = entry.header;
    const QByteArray& text = entry.text;
    outcome.history << header << text;
    if (m_onHistory)
        m_onHistory(outcome.history);

    // The entry's files are staged first, recorded, then made visible
    // together: a kill leaves all of them or none.
    QStringList staged;
    bool recorded = false;
    QString alarmFile;
    QString rejectedFile;
    QString messageFile;
    QString historyFile;
    try {
        if (containsNoCase(text, "Ch ")) {
            const AlarmConversion alarm = convertAlarm(header, text, now());
            if (alarm.ok()) {
                alarmFile = freshPath(alarmPath(QStringLiteral("alarma")), QStringLiteral(".sms"));
                stageFile(alarmFile, alarm.lines);
                staged << alarmFile;
                pauseOwed = true;
            } else {
                // Kept in the history and in "rejected"; the rest is still sorted.
                const QString why = alarm.error + QStringLiteral(" (") + QString::fromLatin1(text) +
                                    QLatin1Char(')');
                outcome.unreadAlarms << why;
                rejectedFile = stageRejectedAlarm(entry, alarm.error);
                staged << rejectedFile;
                qCWarning(lcSorting).noquote() << "alarm not converted:" << why;
            }
        }
        if (containsNoCase(text, "vesk") || containsNoCase(text, "ECU") ||
            containsNoCase(text, "PSR")) {
            if (pauseOwed)
                pause(kPausePerFile);
            const QList<QByteArray> staging{header, text};
            if (m_onStaging)
                m_onStaging(staging);
            messageFile = freshPath(m_programDirectory + QLatin1Char('/'), QStringLiteral(".vesk"));
            stageFile(messageFile, staging);
            staged << messageFile;
            pauseOwed = true;
        }
        // Every entry is in the history: its own history file goes with its
        // other files, so that no kill leaves it out nor puts it in twice.
        historyFile =
            freshPath(m_programDirectory + QStringLiteral("/histo/histo"), QStringLiteral(".txt"));
        stageFile(historyFile, {header, text});
        staged << historyFile;
        faultPoint("sorting.staged");
        record(entry, staged);
        recorded = true;
        faultPoint("sorting.recorded");
        for (const QString& path : staged)
            publishStaged(path);
        faultPoint("sorting.published");
    } catch (...) {
        // Nothing unrecorded stays staged: the entry is sorted again. What
        // was recorded stays staged for the next load of its ledger.
        if (!recorded)
            for (const QString& path : staged)
                discardStaged(path);
        if (m_onStaging)
            m_onStaging({}); // the unfinished file's lines are dropped
        throw;
    }
    if (!alarmFile.isEmpty())
        outcome.alarmFiles << alarmFile;
    if (!rejectedFile.isEmpty())
        outcome.rejectedFiles << rejectedFile;
    outcome.historyFiles << historyFile;
    if (!messageFile.isEmpty()) {
        outcome.messageFiles << messageFile;
        if (m_onStaging)
            m_onStaging({});
    }
    return pauseOwed;
}

SortingOutcome SortingPass::run(const QList<QByteArray>& listing) {
    ParsedListing parsed;
    parsed.entries = entriesOfLines(listing);
    return runListing(parsed);
}

SortingOutcome SortingPass::runListing(const ParsedListing& listing) {
    if (!listing.textModeRefusal.isEmpty()) {
        static QByteArray logged;
        if (logged != listing.textModeRefusal) {
            logged = listing.textModeRefusal;
            qCWarning(lcSorting).noquote()
                << "the modem refused text mode; nothing it lists is sorted or deleted:"
                << QString::fromLatin1(logged);
        }
    }
    std::optional<SortedLedger> ledger;
    if (!m_ledgerPath.isEmpty()) {
        ledger.emplace(m_ledgerPath);
        ledger->load();
    }
    // Kept entries a stopped pass had sorted are recorded there: their
    // staged files become visible now, and they are not sorted again.
    PendingEntries pending(pendingPath());
    pending.load();
    dropUnrecordedStagedFiles();
    // Entries that a stopped pass could not sort come first: the modem has
    // marked them read.
    QList<ListingEntry> toSort = pending.unsorted();
    // A pass stopped after keeping its entries but before recording them
    // (in the SIM's ledger, or an e-mail's id at the end of the mail step):
    // the kept copy is the one sorted. Two e-mails of one sender and text
    // are one report, so taking them for one loses no reading.
    QSet<QByteArray> kept;
    for (const ListingEntry& entry : toSort)
        kept.insert(entry.identity());
    for (const ListingEntry& entry : listing.entries) {
        if (kept.contains(entry.identity()))
            continue;
        if (!ledger || !entry.fromModem) {
            if (entry.unread)
                toSort << entry;
        } else if (!entry.complete) {
            qCInfo(lcSorting).noquote()
                << "entry" << entry.position << "cut off: left for the next listing";
        } else if ((entry.unread || entry.read) && !ledger->contains(entry.identity())) {
            toSort << entry;
        }
    }

    SortingOutcome outcome;
    if (m_onHistory)
        m_onHistory(outcome.history);
    // Entries kept for the next pass count as sorted: the SIM may let them go.
    auto keep = [&](const QList<ListingEntry>& unsorted, bool& keptAll) {
        keptAll = true;
        if (unsorted.isEmpty())
            return QString();
        try {
            pending.keep(unsorted);
            faultPoint("sorting.kept");
            recordSorted(ledger, unsorted);
        } catch (const OperationError& keepError) {
            keptAll = false;
            return QStringLiteral("\nThe entries not yet sorted could not be kept: ") +
                   keepError.text();
        }
        return QStringLiteral("\nThe %1 entries not yet sorted are kept in %2 for the next pass.")
            .arg(unsorted.size())
            .arg(pendingPath());
    };
    // Each entry is recorded in the same step that makes its files visible:
    // one of the SIM in the ledger, an e-mail by the mail step, a kept one
    // in the file that kept it.
    const auto record = [&](const ListingEntry& entry, const QStringList& staged) {
        if (entry.kept) {
            // The ledger learns it first (the pass that kept it may have
            // stopped before it did), without the files: they are named by
            // the kept entry's record alone.
            if (ledger)
                ledger->add(entry.identity());
            pending.markSorted(entry, staged);
        } else if (entry.fromModem) {
            if (ledger)
                ledger->add(entry.identity(), staged);
        } else if (m_mailRecorder) {
            m_mailRecorder(entry, staged);
        }
    };
    qsizetype i = 0;
    // The entry being sorted is recorded: its files appear, now or at the
    // next load of its ledger, so it is not kept for the next pass.
    bool entryRecorded = false;
    try {
        for (; i < toSort.size(); ++i) {
            entryRecorded = false;
            const bool pauseOwed = sortEntry(toSort.at(i), outcome,
                                             [&](const ListingEntry& e, const QStringList& staged) {
                                                 record(e, staged);
                                                 entryRecorded = true;
                                             });
            if (ledger)
                ledger->forgetPublished();
            if (pauseOwed)
                pause(kPausePerFile);
        }
    } catch (const OperationError& error) {
        bool keptAll = false;
        const QString keptText = keep(toSort.mid(entryRecorded ? i + 1 : i), keptAll);
        throw SortingStopped(error.text() + keptText, keptAll, outcome);
    }
    faultPoint("sorting.all_sorted");
    if (!pending.remove())
        qCWarning(lcSorting).noquote() << "cannot remove" << pendingPath();

    if (!outcome.history.isEmpty()) {
        try {
            writeRawLines(m_programDirectory + QStringLiteral("/debug.txt"), outcome.history);
        } catch (const OperationError& error) {
            // Every entry is sorted; only the copy of the pass's history failed.
            throw SortingStopped(error.text(), true, outcome);
        }
        startProgram({QStringLiteral("corvath.exe"), {}, WindowMode::Hidden});
    }
    if (ledger) {
        QSet<QByteArray> onSim;
        QSet<int> positions;
        for (const ListingEntry& entry : listing.entries) {
            if (!entry.fromModem || !entry.complete)
                continue;
            onSim.insert(entry.identity());
            if (entry.position > 0 && ledger->contains(entry.identity()))
                positions.insert(entry.position);
        }
        outcome.deletablePositions = QList<int>(positions.begin(), positions.end());
        std::sort(outcome.deletablePositions.begin(), outcome.deletablePositions.end());
        // What a whole listing no longer shows has left the SIM.
        if (listing.finished)
            ledger->keepOnly(onSim);
    }
    pause(kPauseBeforeAnalyzer);
    startProgram({QStringLiteral("vesk.exe"), {}, WindowMode::Hidden});
    return outcome;
}

} // namespace tplus::gateway
