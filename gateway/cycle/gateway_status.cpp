#include "gateway_status.h"

#include "ansi_text_file.h"
#include "clock.h"
#include "error.h"
#include "problem_sink.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStatus, "gateway.status", QtInfoMsg)

namespace tplus::gateway {

namespace {

// The counts in the file's order, one table for writing, reading and showing.
struct CountField {
    const char* key;
    int CycleCounts::*member;
};
constexpr CountField kCountFields[] = {
    {"listed", &CycleCounts::listed},         {"messageFiles", &CycleCounts::messageFiles},
    {"alarmFiles", &CycleCounts::alarmFiles}, {"deleted", &CycleCounts::deleted},
    {"mailsRead", &CycleCounts::mailsRead},   {"mailsLeft", &CycleCounts::mailsLeft},
    {"smsSent", &CycleCounts::smsSent},       {"smsWaiting", &CycleCounts::smsWaiting},
    {"smsFailed", &CycleCounts::smsFailed},   {"alertsSent", &CycleCounts::alertsSent}};

QJsonObject countsObject(const CycleCounts& counts) {
    QJsonObject object;
    for (const CountField& field : kCountFields)
        object.insert(QLatin1String(field.key), counts.*field.member);
    return object;
}

CycleCounts countsFrom(const QJsonObject& object) {
    CycleCounts counts;
    for (const CountField& field : kCountFields)
        counts.*field.member = object.value(QLatin1String(field.key)).toInt();
    return counts;
}

QString timeText(const QDateTime& time) {
    return time.isValid() ? time.toString(Qt::ISODate) : QString();
}

QDateTime timeFrom(const QJsonValue& value) {
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

QString shown(const QDateTime& time) {
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : QStringLiteral("never");
}

// Field 22 of /proc/PID/stat, after the command name in parentheses (which
// may hold blanks and parentheses itself); 0 when the process is gone.
qint64 processStartTicks(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = file.readAll();
    const qsizetype end = text.lastIndexOf(')');
    if (end < 0)
        return 0;
    // Field 3 (the state) is the first after the name; the start is field 22.
    const QList<QByteArray> fields = text.mid(end + 2).split(' ');
    constexpr int kStartAfterName = 22 - 3;
    return fields.size() > kStartAfterName ? fields.at(kStartAfterName).toLongLong() : 0;
}

QString plural(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

} // namespace

void nameThisProcess(GatewayStatus& status) {
    status.pid = QCoreApplication::applicationPid();
    status.processStart = processStartTicks(status.pid);
}

bool statusProcessRuns(const GatewayStatus& status) {
    if (status.pid <= 0)
        return true;
    const qint64 start = processStartTicks(status.pid);
    return start != 0 && (status.processStart == 0 || start == status.processStart);
}

void CycleCounts::add(const CycleCounts& other) {
    for (const CountField& field : kCountFields)
        this->*field.member += other.*field.member;
    // What waits is a state, not a sum.
    smsWaiting = other.smsWaiting;
}

QByteArray statusJson(const GatewayStatus& status) {
    QJsonObject object;
    object.insert("started", timeText(status.started));
    object.insert("lastCycle", timeText(status.lastCycle));
    object.insert("lastSuccess", timeText(status.lastSuccess));
    object.insert("checkIntervalMs", status.checkInterval);
    object.insert("portOpened", status.portOpened);
    object.insert("modemAnswered", status.modemAnswered);
    object.insert("lastCycleFailed", status.lastCycleFailed);
    object.insert("lastError", status.lastError);
    object.insert("lastErrorTime", timeText(status.lastErrorTime));
    if (status.signalAsked) {
        QJsonValue signal; // null: asked, no reading
        if (status.signal)
            signal = QJsonObject{{"rssi", status.signal->rssi}, {"ber", status.signal->ber}};
        object.insert("signalQuality", signal);
    }
    object.insert("lastCycleCounts", countsObject(status.last));
    object.insert("totalsSinceStart", countsObject(status.totals));
    if (status.pid > 0)
        object.insert("process", QJsonObject{{"pid", status.pid},
                                             {"startTicks", QString::number(status.processStart)}});
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<GatewayStatus> parseStatusJson(const QByteArray& json, QString* error) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError
                         ? QStringLiteral("not JSON: %1 at byte %2")
                               .arg(parseError.errorString())
                               .arg(parseError.offset)
                         : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    if (!object.contains("lastCycle") || !object.contains("lastCycleCounts")) {
        if (error)
            *error = QStringLiteral("not a gateway status (no lastCycle or lastCycleCounts)");
        return std::nullopt;
    }
    GatewayStatus status;
    status.started = timeFrom(object.value("started"));
    status.lastCycle = timeFrom(object.value("lastCycle"));
    status.lastSuccess = timeFrom(object.value("lastSuccess"));
    status.checkInterval = object.value("checkIntervalMs").toInt();
    status.portOpened = object.value("portOpened").toBool();
    status.modemAnswered = object.value("modemAnswered").toBool();
    status.lastCycleFailed = object.value("lastCycleFailed").toBool();
    status.lastError = object.value("lastError").toString();
    status.lastErrorTime = timeFrom(object.value("lastErrorTime"));
    status.signalAsked = object.contains("signalQuality");
    const QJsonObject signal = object.value("signalQuality").toObject();
    if (signal.contains("rssi") && signal.contains("ber"))
        status.signal = SignalQuality{signal.value("rssi").toInt(), signal.value("ber").toInt()};
    status.last = countsFrom(object.value("lastCycleCounts").toObject());
    status.totals = countsFrom(object.value("totalsSinceStart").toObject());
    const QJsonObject process = object.value("process").toObject();
    status.pid = process.value("pid").toInteger();
    status.processStart = process.value("startTicks").toString().toLongLong();
    return status;
}

QString cycleSummary(const CycleCounts& c) {
    return QStringLiteral("%1 listed, %2, %3, %4 deleted, %5 sent, %6 failed")
        .arg(c.listed)
        .arg(plural(c.messageFiles, "message file", "message files"))
        .arg(plural(c.alarmFiles, "alarm", "alarms"))
        .arg(c.deleted)
        .arg(plural(c.smsSent, "SMS", "SMS"))
        .arg(c.smsFailed);
}

bool statusIsUnhealthy(const GatewayStatus& status, const QDateTime& now) {
    if (!status.lastCycle.isValid() || status.lastCycleFailed || !statusProcessRuns(status))
        return true;
    if (status.checkInterval <= 0)
        return false;
    return status.lastCycle.msecsTo(now) > qint64(kStaleIntervals) * status.checkInterval;
}

QString statusReport(const GatewayStatus& s, const QDateTime& now) {
    QString verdict = QStringLiteral("ok");
    if (!statusProcessRuns(s))
        verdict = QStringLiteral("not running: process %1 is gone").arg(s.pid);
    else if (!s.lastCycle.isValid())
        verdict = QStringLiteral("no cycle yet");
    else if (s.lastCycleFailed)
        verdict = QStringLiteral("last cycle failed");
    else if (statusIsUnhealthy(s, now))
        verdict = QStringLiteral("stale: no cycle for more than %1 intervals").arg(kStaleIntervals);
    QStringList lines;
    lines << QStringLiteral("Gateway: %1").arg(verdict)
          << QStringLiteral("Process:            %1")
                 .arg(s.pid > 0 ? QString::number(s.pid) : QStringLiteral("not named"))
          << QStringLiteral("Running since:      %1").arg(shown(s.started))
          << QStringLiteral("Last cycle:         %1").arg(shown(s.lastCycle))
          << QStringLiteral("Last good cycle:    %1").arg(shown(s.lastSuccess))
          << QStringLiteral("Check interval:     %1")
                 .arg(s.checkInterval > 0 ? QStringLiteral("%1 s").arg(s.checkInterval / 1000.0)
                                          : QStringLiteral("no periodic check"))
          << QStringLiteral("Modem port:         %1")
                 .arg(s.portOpened ? QStringLiteral("opened") : QStringLiteral("not opened"))
          << QStringLiteral("Modem answered:     %1")
                 .arg(s.modemAnswered ? QStringLiteral("yes") : QStringLiteral("no"))
          << QStringLiteral("Signal quality:     %1")
                 .arg(!s.signalAsked ? QStringLiteral("not asked")
                      : s.signal     ? signalQualityText(*s.signal)
                                     : QStringLiteral("no answer"))
          << QStringLiteral("Last cycle moved:   %1").arg(cycleSummary(s.last))
          << QStringLiteral("Mail:               %1 read, %2 left on the server")
                 .arg(s.last.mailsRead)
                 .arg(s.last.mailsLeft)
          << QStringLiteral("Outbox:             %1 waiting").arg(s.last.smsWaiting)
          << QStringLiteral("Leak alerts:        %1 SMS sent in the last cycle, %2 since start")
                 .arg(s.last.alertsSent)
                 .arg(s.totals.alertsSent)
          << QStringLiteral("Since start:        %1, %2 mails read")
                 .arg(cycleSummary(s.totals))
                 .arg(s.totals.mailsRead)
          << QStringLiteral("Last error:         %1")
                 .arg(s.lastError.isEmpty()
                          ? QStringLiteral("none")
                          : QStringLiteral("%1 (%2)").arg(s.lastError, shown(s.lastErrorTime)));
    return lines.join('\n') + '\n';
}

QString statusTooltip(const GatewayStatus& s) {
    QString text = QStringLiteral("Last check %1: %2")
                       .arg(s.lastCycle.isValid() ? s.lastCycle.toString(QStringLiteral("HH:mm:ss"))
                                                  : QStringLiteral("none yet"),
                            cycleSummary(s.last));
    if (!s.lastError.isEmpty())
        text += QStringLiteral("\nLast error: %1").arg(s.lastError);
    return text;
}

void writeStatusFile(const QString& path, const GatewayStatus& status) {
    writeRawLines(path, {statusJson(status).trimmed()});
}

int statusCommand(const QString& path, const QDateTime& now, QString* text) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *text = QStringLiteral("Gateway: no status: cannot read %1 (%2); has the gateway run a "
                               "check cycle in this program directory?\n")
                    .arg(path, file.errorString());
        return 1;
    }
    QString error;
    const std::optional<GatewayStatus> status = parseStatusJson(file.readAll(), &error);
    if (!status) {
        *text = QStringLiteral("Gateway: unreadable status %1: %2\n").arg(path, error);
        return 1;
    }
    *text = statusReport(*status, now);
    return statusIsUnhealthy(*status, now) ? 1 : 0;
}

StatusRecorder::StatusRecorder(QString path) : m_path(std::move(path)) {
    m_status.started = Clock::currentDateTime();
    nameThisProcess(m_status);
}

const GatewayStatus& StatusRecorder::record(const Tick& tick) {
    const QDateTime now = Clock::currentDateTime();
    m_status.lastCycle = now;
    m_status.checkInterval = tick.checkInterval;
    m_status.portOpened = tick.portOpened;
    m_status.modemAnswered = tick.modemAnswered;
    m_status.signalAsked = tick.signalAsked;
    m_status.signal = tick.signal;
    m_status.lastCycleFailed = !tick.error.isEmpty();
    if (tick.error.isEmpty()) {
        m_status.lastSuccess = now;
    } else {
        m_status.lastError = tick.error;
        m_status.lastErrorTime = now;
    }
    m_status.last = tick.counts;
    m_status.totals.add(tick.counts);
    try {
        writeStatusFile(m_path, m_status);
    } catch (const Error& error) {
        reportProblem(lcStatus(),
                      QStringLiteral("Gateway status not written: %1").arg(error.text()));
    }
    return m_status;
}

} // namespace tplus::gateway
