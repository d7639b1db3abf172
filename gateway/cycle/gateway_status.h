#pragma once

#include "signal_quality.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tplus::gateway {

// What one check cycle moved, and the sums since the start.
struct CycleCounts {
    int listed = 0;       // SIM entries the listing showed
    int messageFiles = 0; // message files written
    int alarmFiles = 0;   // alarm files written
    int deleted = 0;      // SIM positions deleted
    int mailsRead = 0;    // data e-mails sorted
    int mailsLeft = 0;    // e-mails left on the server
    int smsSent = 0;      // outbox lines the modem confirmed
    int smsWaiting = 0;   // outbox lines still to send after the cycle
    int smsFailed = 0;    // outbox lines moved to failed/
    int alertsSent = 0;   // of the SMS sent, leak alerts

    void add(const CycleCounts& other);
};

// The gateway's health as pellinor-status.json holds it.
struct GatewayStatus {
    QDateTime started;     // of this run
    QDateTime lastCycle;   // end of the last cycle
    QDateTime lastSuccess; // end of the last cycle without an error
    int checkInterval = 0; // milliseconds; 0 = no periodic check
    bool portOpened = false;
    bool modemAnswered = false;
    bool lastCycleFailed = false;
    QString lastError;
    QDateTime lastErrorTime;
    // The last cycle's AT+CSQ: not asked (the default), asked without a
    // reading, or the reading.
    bool signalAsked = false;
    std::optional<SignalQuality> signal;
    CycleCounts last;
    CycleCounts totals;
    // The gateway process that wrote the file: its id and its start in the
    // system's clock ticks since boot, so that an id used again by another
    // process is not taken for it. 0 when not known.
    qint64 pid = 0;
    qint64 processStart = 0;
};

// This process, as the status names it.
void nameThisProcess(GatewayStatus& status);
// Whether the process the status names still runs; true when it names none.
bool statusProcessRuns(const GatewayStatus& status);

inline constexpr const char* kStatusFileName = "pellinor-status.json";

QByteArray statusJson(const GatewayStatus& status);
// Empty with the reason in *error when the text is not a status.
std::optional<GatewayStatus> parseStatusJson(const QByteArray& json, QString* error);

// "4 listed, 3 message files, 1 alarm, 4 deleted, 2 SMS sent, 0 failed"
QString cycleSummary(const CycleCounts& counts);
// The readable form that pellinor --status prints.
QString statusReport(const GatewayStatus& status, const QDateTime& now);
// The tray icon's tooltip: last cycle, its counts, the last error.
QString statusTooltip(const GatewayStatus& status);
// A cycle older than this many intervals counts as stale.
inline constexpr int kStaleIntervals = 3;
// Whether a monitoring system should raise an alarm: the last cycle failed,
// none ran yet, or it is older than three intervals.
bool statusIsUnhealthy(const GatewayStatus& status, const QDateTime& now);

// Writes the status file whole (a temporary file and a rename); throws
// IoError naming the file when it cannot.
void writeStatusFile(const QString& path, const GatewayStatus& status);
// pellinor --status: the report of the file, or why it cannot be read, into
// *text; 0 when healthy, 1 otherwise (a missing or unreadable file and a
// gateway process that is gone included).
int statusCommand(const QString& path, const QDateTime& now, QString* text);

// Keeps the status of this run: each check tick's outcome goes in, the sums
// grow, and the file is written again.
class StatusRecorder {
public:
    explicit StatusRecorder(QString path);

    struct Tick {
        bool portOpened = false;
        bool modemAnswered = false;
        QString error; // empty when the tick went well
        CycleCounts counts;
        int checkInterval = 0;
        bool signalAsked = false;
        std::optional<SignalQuality> signal;
    };
    // Records the tick and writes the file; a file that cannot be written is
    // reported to the problem sink and the run goes on.
    const GatewayStatus& record(const Tick& tick);
    const GatewayStatus& status() const { return m_status; }

private:
    QString m_path;
    GatewayStatus m_status;
};

} // namespace tplus::gateway
