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
    qsizetype i = 0;
    try {
        for (; i < toSort.size(); ++i) {
            const bool pauseOwed = sortEntry(toSort.at(i), outcome);
            // Recorded as soon as its files are written, before the pause.
            if (ledger && toSort.at(i).fromModem)
                ledger->add(toSort.at(i).identity());
            if (pauseOwed)
                pause(kPausePerFile);
        }
    } catch (const OperationError& error) {
        const QList<ListingEntry> unsorted = toSort.mid(i);
        QString kept;
        bool keptAll = true;
        try {
            writePendingEntries(pendingPath(), unsorted);
            QList<QByteArray> fromModem;
            for (const ListingEntry& entry : unsorted)
                if (entry.fromModem)
                    fromModem << entry.identity();
            if (ledger)
                ledger->add(fromModem);
            kept = QStringLiteral("\nThe %1 entries not yet sorted are kept in %2 for the next "
                                  "pass.")
                       .arg(unsorted.size())
                       .arg(pendingPath());
        } catch (const OperationError& keepError) {
            keptAll = false;
            kept = QStringLiteral("\nThe entries not yet sorted could not be kept: ") +
                   keepError.text();
        }
        throw SortingStopped(error.text() + kept, keptAll);
    }
    if (hadPending && !QFile::remove(pendingPath()))
        qCWarning(lcSorting).noquote() << "cannot remove" << pendingPath();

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
    if (!outcome.history.isEmpty()) {
        outcome.historyFile =
            freshPath(m_programDirectory + QStringLiteral("/histo/histo"), QStringLiteral(".txt"));
        try {
            writeRawLines(outcome.historyFile, outcome.history);
            writeRawLines(m_programDirectory + QStringLiteral("/debug.txt"), outcome.history);
        } catch (const OperationError& error) {
            // Every entry has its files: none is to be sorted again.
            throw SortingStopped(error.text(), true);
        }
        startProgram({QStringLiteral("corvath.exe"), {}, WindowMode::Hidden});
    }
    pause(kPauseBeforeAnalyzer);
    startProgram({QStringLiteral("vesk.exe"), {}, WindowMode::Hidden});
    return outcome;
}

} // namespace tplus::gateway
