#pragma once

#include "cycle_steps.h"
#include "gateway_settings.h"
#include "modem_line.h"
#include "outbox_queue.h"
#include "serial_port.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>

class QEventLoop;

namespace tplus::gateway {

// Sends the outbox through the modem line, one AT dialogue per line, while
// it holds the line. Each file is first claimed (renamed to a private name
// in the outbox) and sent from there. A line goes only when the modem gave
// its "> " prompt and is done only when the modem confirmed it ("+CMGS:"
// then "OK"). A line the modem refused stays for the next send; one whose
// text the modem took without confirming it is never sent again but moves
// to the failed folder, as is one the GSM alphabet cannot carry.
class OutboxSender : public QObject, public OutboxStep {
    Q_OBJECT
public:
    // The wait for the "> " prompt, added to the fixed pauses; the wait for
    // the confirmation is a setting (ModemWaits).
    struct Timing {
        int promptWaitMs = 5000;
    };
    // What became of one outbox line.
    enum class LineFate {
        Sent,           // confirmed: it leaves its file
        Kept,           // stays in its file for the next send; the send goes on
        MovedToFailed,  // left its file for the failed folder; the send goes on
        Stop,           // stays in its file, and so does every line after it
        FailedThenStop, // left for the failed folder; every line after it stays
        DoneBefore      // sent or moved by an earlier send whose file could not
                        // drop it: it leaves its file now, and nothing else happens
    };
    // A line refused at this many sends in a row goes to the failed folder.
    static constexpr int kRefusalsBeforeFailed = 3;
    // What the failed folder says of a line the modem took but never confirmed.
    static constexpr const char* kNotConfirmed = "not confirmed, may have been sent";

    OutboxSender(ModemLine& line, std::function<GatewaySettings()> settings,
                 QObject* parent = nullptr);
    ~OutboxSender() override;

    void setQueue(const OutboxQueue& queue) { m_queue = queue; }
    const OutboxQueue& queue() const { return m_queue; }
    void setTiming(const Timing& timing) { m_timing = timing; }
    // The outbox list of the window, told whenever it changes.
    void setListHandler(std::function<void(const QStringList&)> handler);

    // The outbox list from the folder (the cycle does it before each send).
    void refreshOutbox() override;
    const QStringList& list() const { return m_list; }
    // Sends every line of every claimed file left by an earlier send, then
    // of every file of the list as last refreshed; a file whose lines all
    // went is deleted, one with lines left is rewritten with them under its
    // claimed name. The list is empty afterwards unless the send stopped.
    void sendOutbox() override;
    Counts lastCounts() const override { return m_counts; }

private:
    // One line of a file of the outbox: sent, or why not.
    LineFate sendOutboxLine(const QString& fileName, const QByteArray& line);
    // The modem's answer to one line's dialogue.
    enum class Outcome { Accepted, Refused, Unanswered, Unconfirmed, PortFailed };
    struct Result {
        Outcome outcome = Outcome::Unanswered;
        QList<QByteArray> answer; // the modem's lines after the destination command
        QString error;            // the serial layer's text for PortFailed
    };

    QStringList filesToSend() const;
    // The modem line for this send; false, told to the operator, when there
    // is no modem or another holds it.
    bool takeLine();
    // The number and the text in the GSM alphabet through the modem.
    Result sendLine(const QByteArray& number, const QByteArray& text);
    LineFate refused(const QString& fileName, const QByteArray& line, const Result& result);
    // The line into the failed folder: true when it is there.
    bool moveToFailed(const QString& fileName, const QByteArray& line,
                      const QList<QByteArray>& reason);
    void received(const QByteArray& bytes);
    bool writeOrFail(const QByteArray& bytes, Result& result);
    bool waitFor(const std::function<bool()>& condition, int milliseconds);
    QList<QByteArray> answerLines(qsizetype from) const;
    bool hasFinalError(qsizetype from) const;
    bool isConfirmed(qsizetype from) const;
    // Where the modem's answer to a text begins.
    qsizetype afterEcho(qsizetype textMark, const QByteArray& text) const;
    // The modem ended the message with "OK" but no "+CMGS:": it sent nothing.
    bool endedWithoutReference(qsizetype from) const;
    void notifyList();
    // The file's original name, NUL, the line: what identifies a line.
    static QByteArray inFlightKey(const QString& fileName, const QByteArray& line) {
        return fileName.toUtf8() + '\0' + line;
    }

    ModemLine& m_line;
    std::function<GatewaySettings()> m_settings;
    OutboxQueue m_queue;
    Timing m_timing;
    QStringList m_list;
    QHash<QByteArray, int> m_refusals;  // file name, NUL, line -> refusals in a row
    QSet<QByteArray> m_mayHaveBeenSent; // unconfirmed lines not yet in the failed folder
    QSet<QByteArray> m_doneNotDropped;  // sent or in the failed folder, still in their file
    QByteArray m_inFlightKey;           // the line whose dialogue sendLine() holds
    QByteArray m_answer;
    std::function<bool()> m_waitCondition;
    QEventLoop* m_waitLoop = nullptr;
    bool m_sending = false;
    Counts m_counts;
    // Lines of the outbox's files, claimed or not, still to send.
    int waitingLines() const;
    std::function<void(const QStringList&)> m_listHandler;
};

} // namespace tplus::gateway
