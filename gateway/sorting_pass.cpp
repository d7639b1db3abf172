#include "sorting_pass.h"

#include "alarm_conversion.h"
#include "ansi_text_file.h"
#include "clock.h"
#include "io_error.h"
#include "pause.h"
#include "program_start.h"
#include "timestamp_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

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

QString SortingPass::keepUnsorted(const QList<QByteArray>& listing, qsizetype from) const {
    QList<QByteArray> unsorted;
    for (qsizetype i = from; i < listing.size(); ++i)
        if (listing.at(i).contains("REC UN"))
            unsorted << listing.at(i)
                     << (i + 1 < listing.size() ? listing.at(i + 1) : QByteArray());
    if (unsorted.isEmpty())
        return QString();
    try {
        writeRawLines(pendingPath(), unsorted);
    } catch (const OperationError& error) {
        return QStringLiteral("\nThe entries not yet sorted could not be kept: ") + error.text();
    }
    return QStringLiteral("\nThe %1 entries not yet sorted are kept in %2 for the next pass.")
        .arg(unsorted.size() / 2)
        .arg(pendingPath());
}

SortingOutcome SortingPass::run(const QList<QByteArray>& modemListing) {
    // Entries that a stopped pass could not sort come first: the modem has
    // marked them read, so no later listing would bring them again.
    const bool hadPending = QFileInfo::exists(pendingPath());
    QList<QByteArray> listing = hadPending ? readRawLines(pendingPath()) : QList<QByteArray>();
    listing += modemListing;

    SortingOutcome outcome;
    if (m_onHistory)
        m_onHistory(outcome.history);
    bool unread = false;
    const qsizetype count = listing.size();
    qsizetype i = 0;
    try {
        for (; i < count; ++i) {
            const QByteArray& header = listing.at(i);
            if (!header.contains("REC UN"))
                continue;
            unread = true;
            const QByteArray text = i + 1 < count ? listing.at(i + 1) : QByteArray();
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
                    pause(kPausePerFile);
                } else {
                    // Kept in the history; the rest of the listing is still sorted.
                    const QString why = alarm.error + QStringLiteral(" (") +
                                        QString::fromLatin1(text) + QLatin1Char(')');
                    outcome.unreadAlarms << why;
                    qCWarning(lcSorting).noquote() << "alarm not converted:" << why;
                }
            }
            if (containsNoCase(text, "vesk") || containsNoCase(text, "ECU") ||
                containsNoCase(text, "PSR")) {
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
                pause(kPausePerFile);
            }
        }
    } catch (const OperationError& error) {
        throw OperationError(error.text() + keepUnsorted(listing, i));
    }
    if (hadPending && !QFile::remove(pendingPath()))
        qCWarning(lcSorting).noquote() << "cannot remove" << pendingPath();
    if (unread) {
        outcome.historyFile =
            freshPath(m_programDirectory + QStringLiteral("/histo/histo"), QStringLiteral(".txt"));
        writeRawLines(outcome.historyFile, outcome.history);
        writeRawLines(m_programDirectory + QStringLiteral("/debug.txt"), outcome.history);
        startProgram({QStringLiteral("corvath.exe"), {}, WindowMode::Hidden});
    }
    pause(kPauseBeforeAnalyzer);
    startProgram({QStringLiteral("vesk.exe"), {}, WindowMode::Hidden});
    return outcome;
}

} // namespace tplus::gateway
