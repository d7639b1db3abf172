#include "sorting_pass.h"

#include "alarm_conversion.h"
#include "ansi_text_file.h"
#include "pause.h"
#include "program_start.h"
#include "timestamp_name.h"

#include <QDir>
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
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString SortingPass::freshPath(const QString& prefix, const QString& suffix) const {
    QDateTime time = now();
    for (;;) {
        const QString path = prefix + timestampName(time) + suffix;
        if (!QFileInfo::exists(path))
            return path;
        time = time.addMSecs(1);
    }
}

QString SortingPass::alarmPath(const QString& name) const {
    const QString path = m_alarmDirectory + name;
    // A relative prefix (or none) means the program folder, where the
    // gateway works.
    return QDir::isRelativePath(path) ? m_programDirectory + QLatin1Char('/') + path : path;
}

SortingOutcome SortingPass::run(const QList<QByteArray>& listing) {
    SortingOutcome outcome;
    if (m_onHistory)
        m_onHistory(outcome.history);
    bool unread = false;
    const qsizetype count = listing.size();
    for (qsizetype i = 0; i < count; ++i) {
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
                const QString why = alarm.error + QStringLiteral(" (") + QString::fromLatin1(text) +
                                    QLatin1Char(')');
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
