#pragma once

#include "cycle_steps.h"
#include "gateway_settings.h"
#include "gateway_status.h"
#include "modem_line.h"
#include "modem_listing.h"
#include "serial_port.h"
#include "settings_problem_log.h"
#include "signal_quality.h"
#include "sorting_pass.h"

#include <QObject>
#include <QTimer>

#include <memory>

namespace tplus::gateway {

// The timed check cycle: opens the port, has the modem list its messages
// into the modem listing, closes the port, reads the mail, sorts the
// listing, deletes what the modem listed and sends the outbox. Runs on the
// thread that owns it, driven by its timers (children named "Timer1" to
// "Timer6") and the modem line's receive events.
class CheckCycle : public QObject {
    Q_OBJECT
public:
    // What one check tick did, for the gateway's status: told at the end of
    // every cycle, and for a tick whose port would not open.
    struct CycleReport {
        bool portOpened = false;
        bool modemAnswered = false;
        QString error; // the last failure of the cycle, empty when none
        CycleCounts counts;
        // AT+CSQ after the outbox, when modem_waits.ini asks for it.
        bool signalAsked = false;
        std::optional<SignalQuality> signal;
    };

    // Timer intervals in milliseconds; tests shorten them.
    struct Timings {
        int listingDelay = 2000;     // Timer3: tick to listing
        int commandPace = 300;       // Timer1: between commands
        int collectWait = 15000;     // Timer1: after the listing command
        int processDelay = 20000;    // Timer4: listing start to processing
        int deletePace = 1000;       // Timer5: between deletions
        int deletionEndDelay = 2000; // Timer6: last deletion to outbox

        // The intervals times the pause factor of the environment (pause.h),
        // for tests and demos of the whole program.
        static Timings scaledByEnvironment();
    };

    // Over a modem line of its own, made on a port from this factory.
    explicit CheckCycle(SerialPortFactory factory, QObject* parent = nullptr);
    CheckCycle(SerialPortFactory factory, Timings timings, QObject* parent = nullptr);
    // Over a line shared with the outbox sender; not owned.
    CheckCycle(ModemLine& line, Timings timings, QObject* parent = nullptr);
    ~CheckCycle() override;

    // Settings load: port-ready flag set, norquadi.ini and modem.ini of the
    // program directory, then the next-check caption. Throws the load's
    // error after applying the values read before it; no caption then.
    void loadSettings();
    void loadSettingsFrom(const QString& modemIniPath, const QString& norquadiPath);
    // The load that the window's activation triggers: a failure is shown to
    // the operator and written down with the file's name once; the same
    // failure again is not, as closing its box activates the window again.
    void loadSettingsOnActivation();
    // Applies settings at once: port line settings (an open port is opened
    // again), the check timer's interval.
    void applySettings(const GatewaySettings& settings);
    const GatewaySettings& settings() const { return m_settings; }
    void setDeleteAfterProcessing(bool on);

    // The steps built in their own units; null means skipped. Not owned.
    void setMailStep(MailStep* step) { m_mailStep = step; }
    void setOutboxStep(OutboxStep* step) { m_outboxStep = step; }
    MailStep* mailStep() const { return m_mailStep; }
    OutboxStep* outboxStep() const { return m_outboxStep; }

    // Port toggle of the operator's "Conectar": opens a closed port, closes
    // an open one; a failure clears the port-ready flag and is not
    // reported. While the cycle or the sender holds the line it is refused
    // and the operator is told.
    void togglePort();
    // Writes text + CR LF ("Enviar"); throws OperationError with the serial
    // layer's error, or the line's refusal, when it cannot.
    void sendCommand(const QString& text, bool withLineEnd = true);
    // Start of the listing (the hidden "Check SMS").
    void startListing();
    // Forced check: the check tick now.
    void forceCheck();
    // The sorting pass over the listing as it is ("acondiciona debug");
    // throws OperationError when it stops.
    SortingOutcome sortListing();
    // "Envio SMS" and the automatic send.
    void sendOutbox(bool refreshFirst);

    ModemLine& line() const { return *m_line; }
    const ModemListing& listing() const { return m_listing; }
    // Adds a whole line to the listing (status lines of other steps).
    void appendListingLine(const QString& line);
    bool portReady() const { return m_portReady; }
    bool isRunning() const { return m_running; }
    int commandStep() const { return m_commandStep; }
    QString nextCheckCaption() const { return m_nextCheckCaption; }
    const QList<QByteArray>& historyLines() const { return m_history; }
    const QList<QByteArray>& stagingLines() const { return m_staging; }

    // The timers' handlers, named as the operator's documentation names
    // them; each runs one step of the cycle.
    void Timer1Timer() { sendNextCommand(); }
    void Timer2Timer() { checkTick(); }
    void Timer3Timer() { beginListing(); }
    void Timer4Timer() { processListing(); }
    void Timer5Timer() { deleteNextPosition(); }
    void Timer6Timer() { endDeletionPass(); }

signals:
    void listingChanged();
    void portStateChanged(bool open);
    void transmitted();
    void receivedBytes();
    void historyChanged(const QList<QByteArray>& lines);
    void stagingChanged(const QList<QByteArray>& lines);
    void nextCheckCaptionChanged(const QString& caption);
    // The deletion label and bar: visible, position being deleted, bar value and maximum.
    void deletionProgress(bool visible, int position, int value, int maximum);
    void cycleStarted();
    void cycleFinished();
    void cycleReported(const tplus::gateway::CheckCycle::CycleReport& report);

private:
    void ComPort1RxChar(const QByteArray& bytes) { appendReceived(bytes); }

    // The steps, in the order a cycle runs them.
    void checkTick();
    void leaveTextEntry();
    void beginListing();
    void sendNextCommand();
    void processListing();
    void endListingWait();
    void processAnsweredListing();
    void closePortAfterListing();
    void readMailIntoListing();
    bool sortAndSettleMail();
    void deleteOrSend();
    void deleteNextPosition();
    void endDeletionPass();
    void sendOutboxAndFinish();
    // AT+CSQ once the outbox is done; false when it is not asked (off, no
    // modem, the port not to be had), and the cycle ends at once.
    bool askSignalQuality();
    void endSignalQuality();
    void finishCycle();
    // A failure of a step: the operator's box, and the cycle's report.
    void stepFailed(const QString& text);

    void appendReceived(const QByteArray& bytes);
    // The modem gave the final result of the listing command.
    bool listingAnswered() const;
    // The port toggle, done for the line's holder.
    void toggleFor(ModemLine::Holder holder);
    bool writeLine(const QByteArray& command);
    void setNextCheckCaption();
    void initTimer(QTimer& timer, const char* name, int interval, void (CheckCycle::*handler)());

    Timings m_timings;
    std::unique_ptr<ModemLine> m_ownLine;
    ModemLine* m_line;
    GatewaySettings m_settings;
    ModemListing m_listing;
    MailStep* m_mailStep = nullptr;
    OutboxStep* m_outboxStep = nullptr;

    bool m_portReady = true;
    QString m_lastLoadError;
    SettingsProblemLog m_settingsProblems;
    bool m_toldTickSkipped = false;
    QString m_lastPortError; // logged once, again only when it changes
    CycleReport m_report;
    bool m_running = false;
    int m_commandStep = 0;
    int m_deletionPosition = 1;
    qsizetype m_listingMark = -1; // listing text before the listing command, once it went
    qsizetype m_signalMark = -1;  // listing text before AT+CSQ, while its answer is awaited
    QList<int> m_positionsToDelete;
    int m_deletionsDone = 0;
    QString m_nextCheckCaption = QStringLiteral(" ");
    QList<QByteArray> m_history;
    QList<QByteArray> m_staging;

    QTimer m_commandTimer{this};     // Timer1
    QTimer m_checkTimer{this};       // Timer2
    QTimer m_listingTimer{this};     // Timer3
    QTimer m_processTimer{this};     // Timer4
    QTimer m_deletionTimer{this};    // Timer5
    QTimer m_deletionEndTimer{this}; // Timer6
    QTimer m_listingEndTimer{this};  // the bounded wait for the listing's final result
    QTimer m_signalWaitTimer{this};  // the bounded wait for the answer to AT+CSQ
};

} // namespace tplus::gateway
