#include "sorting_pass.h"

#include "alarm_conversion.h"
#include "ansi_text_file.h"
#include "clock.h"
#include "io_error.h"
#include "pause.h"
#include "pending_entries.h"
#include "program_start.h"
#include "sorted_ledger.h"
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

QString SortingPass::rejectAlarm(const ListingEntry& entry, const QString& reason) const {
    const QString folder = m_programDirectory + QStringLiteral("/rejected");
    QDir().mkpath(folder);
    const QString path = freshPath(folder + QStringLiteral("/alarma"), QStringLiteral(".sms"));
    writeRawLines(path, {entry.header, entry.text, toAnsi(reason)});
    return path;
}

bool SortingPass::sortEntry(const ListingEntry& entry, SortingOutcome& outcome) {
    bool pauseOwed = false;
    const QByteArray& header = entry.header;
    const QByteArray& text = entry.text;
    outcome.history << header << text;
    if (m_onHistory)
        m_onHistory(outcome.history);

    if (containsNoCase(text, "Ch ")) {
        const AlarmConversion alarm = convertAlarm(header, text, now());
        if (alarm.ok()) {
            const QString path =
                freshPath(alarmPath(QStringLiteral("alarma")), QStringLiteral(".sms"));
            writeRawLines(path, alarm.lines);
            outcome.alarmFiles << path;
            pauseOwed = true;
        } else {
            // Kept in the history and in "rejected"; the rest is still sorted.
            const QString why =
                alarm.error + QStringLiteral(" (") + QString::fromLatin1(text) + QLatin1Char(')');
            outcome.unreadAlarms << why;
            outcome.rejectedFiles << rejectAlarm(entry, alarm.error);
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
        const QString path =
            freshPath(m_programDirectory + QLatin1Char('/'), QStringLiteral(".vesk"));
        try {
            writeRawLines(path, staging);
        } catch (...) {
            if (m_onStaging)
                m_onStaging({}); // the unfinished file's lines are dropped
            throw;
        }
        outcome.messageFiles << path;
        if (m_onStaging)
            m_onStaging({});
        pauseOwed = true;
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
    // Entries that a stopped pass could not sort come first: the modem has
    // marked them read.
    const bool hadPending = QFileInfo::exists(pendingPath());
    QList<ListingEntry> toSort =
        hadPending ? readPendingEntries(pendingPath()) : QList<ListingEntry>();
    for (const ListingEntry& entry : listing.entries) {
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
            writePendingEntries(pendingPath(), unsorted);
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
    // Entries whose only file is the history, written at the end.
    QList<ListingEntry> historyOnly;
    qsizetype i = 0;
    try {
        for (; i < toSort.size(); ++i) {
            const ListingEntry& entry = toSort.at(i);
            const qsizetype filesBefore = outcome.alarmFiles.size() + outcome.messageFiles.size() +
                                          outcome.rejectedFiles.size();
            const bool pauseOwed = sortEntry(entry, outcome);
            const bool hasFile = outcome.alarmFiles.size() + outcome.messageFiles.size() +
                                     outcome.rejectedFiles.size() >
                                 filesBefore;
            // Recorded as soon as its files are written, before the pause.
            if (!hasFile)
                historyOnly << entry;
            else if (ledger && entry.fromModem)
                ledger->add(entry.identity());
            if (pauseOwed)
                pause(kPausePerFile);
        }
    } catch (const OperationError& error) {
        bool keptAll = false;
        const QString kept = keep(historyOnly + toSort.mid(i), keptAll);
        throw SortingStopped(error.text() + kept, keptAll, outcome);
    }
    if (hadPending && !QFile::remove(pendingPath()))
        qCWarning(lcSorting).noquote() << "cannot remove" << pendingPath();

    if (!outcome.history.isEmpty()) {
        outcome.historyFile =
            freshPath(m_programDirectory + QStringLiteral("/histo/histo"), QStringLiteral(".txt"));
        try {
            writeRawLines(outcome.historyFile, outcome.history);
            writeRawLines(m_programDirectory + QStringLiteral("/debug.txt"), outcome.history);
        } catch (const OperationError& error) {
            // Those with a file of their own are sorted; the others are kept.
            bool keptAll = false;
            const QString kept = keep(historyOnly, keptAll);
            throw SortingStopped(error.text() + kept, keptAll, outcome);
        }
        recordSorted(ledger, historyOnly);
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
