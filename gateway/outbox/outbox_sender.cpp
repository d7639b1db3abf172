#include "outbox_sender.h"

#include "error_hub.h"
#include "fault_point.h"
#include "gsm_alphabet.h"
#include "io_error.h"
#include "leak_alert_files.h"
#include "outbox_in_flight.h"
#include "pause.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcOutbox, "gateway.outbox", QtWarningMsg)

namespace tplus::gateway {

namespace {

constexpr char kCtrlZ = 26;
constexpr char kEscape = 27;

QList<QByteArray> splitAnswer(const QByteArray& bytes) {
    QList<QByteArray> lines;
    for (QByteArray line : bytes.split('\n')) {
        line = line.trimmed();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

bool isErrorLine(const QByteArray& line) {
    return line == "ERROR" || line.startsWith("+CMS ERROR") || line.startsWith("+CME ERROR");
}

} // namespace

OutboxSender::OutboxSender(ModemLine& line, std::function<GatewaySettings()> settings,
                           QObject* parent)
    : QObject(parent), m_line(line), m_settings(std::move(settings)) {}

OutboxSender::~OutboxSender() {
    m_line.release(ModemLine::Holder::Sender);
}

void OutboxSender::setListHandler(std::function<void(const QStringList&)> handler) {
    m_listHandler = std::move(handler);
}

void OutboxSender::notifyList() {
    if (m_listHandler)
        m_listHandler(m_list);
}

void OutboxSender::refreshOutbox() {
    if (m_sending)
        return;
    // Files a stopped send left claimed still wait, and go first.
    m_list = m_queue.claimedFiles() + m_queue.listFiles();
    notifyList();
}

void OutboxSender::received(const QByteArray& bytes) {
    m_answer.append(bytes);
    if (m_waitLoop && m_waitCondition && m_waitCondition())
        m_waitLoop->quit();
}

bool OutboxSender::waitFor(const std::function<bool()>& condition, int milliseconds) {
    // Bytes that arrived during a pause are delivered first.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (condition())
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    m_waitCondition = condition;
    m_waitLoop = &loop;
    timer.start(milliseconds);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_waitLoop = nullptr;
    m_waitCondition = nullptr;
    return condition();
}

QList<QByteArray> OutboxSender::answerLines(qsizetype from) const {
    return splitAnswer(m_answer.mid(from));
}

bool OutboxSender::hasFinalError(qsizetype from) const {
    // Only whole lines count, so that an echoed text never reads as an answer.
    const QByteArray tail = m_answer.mid(from);
    const qsizetype lastEnd = std::max(tail.lastIndexOf('\n'), tail.lastIndexOf('\r'));
    if (lastEnd < 0)
        return false;
    for (const QByteArray& line : splitAnswer(tail.left(lastEnd)))
        if (isErrorLine(line))
            return true;
    return false;
}

bool OutboxSender::isConfirmed(qsizetype from) const {
    const QByteArray tail = m_answer.mid(from);
    const qsizetype lastEnd = std::max(tail.lastIndexOf('\n'), tail.lastIndexOf('\r'));
    if (lastEnd < 0)
        return false;
    bool reference = false;
    for (const QByteArray& line : splitAnswer(tail.left(lastEnd))) {
        if (line.startsWith("+CMGS:"))
            reference = true;
        else if (reference && line == "OK")
            return true;
    }
    return false;
}

qsizetype OutboxSender::afterEcho(qsizetype textMark, const QByteArray& text) const {
    // The modem's echo of the text is no answer, even where the text holds a
    // line feed (the extension table's form feed) and reads "OK" after it.
    return m_answer.mid(textMark).startsWith(text) ? textMark + text.size() : textMark;
}

bool OutboxSender::endedWithoutReference(qsizetype from) const {
    // A modem that cancels a message (one that takes an extension
    // character's ESC for a cancel, say) answers "OK" with no "+CMGS:".
    const QByteArray tail = m_answer.mid(from);
    const qsizetype lastEnd = std::max(tail.lastIndexOf('\n'), tail.lastIndexOf('\r'));
    if (lastEnd < 0)
        return false;
    for (const QByteArray& line : splitAnswer(tail.left(lastEnd))) {
        if (line.startsWith("+CMGS:"))
            return false;
        if (line == "OK")
            return true;
    }
    return false;
}

bool OutboxSender::writeOrFail(const QByteArray& bytes, Result& result) {
    if (m_line.write(ModemLine::Holder::Sender, bytes))
        return true;
    result.outcome = Outcome::PortFailed;
    result.error = m_line.errorString().isEmpty()
                       ? QStringLiteral("Cannot write to port %1").arg(m_settings().serial.portName)
                       : m_line.errorString();
    return false;
}

OutboxSender::Result OutboxSender::sendLine(const QByteArray& number, const QByteArray& text) {
    using Holder = ModemLine::Holder;
    Result result;
    const GatewaySettings settings = m_settings();
    if (!m_line.open(Holder::Sender, settings.serial)) {
        result.outcome = Outcome::PortFailed;
        result.error = m_line.errorString();
        return result;
    }
    m_answer.clear();
    auto finish = [&](Outcome outcome, qsizetype from) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        result.outcome = outcome;
        result.answer = answerLines(from);
        m_line.close(Holder::Sender);
        return result;
    };

    pause(1000);
    if (!writeOrFail("at+csmp=17,169,0,0\r\n", result))
        return finish(Outcome::PortFailed, 0);
    pause(1000);
    if (!writeOrFail("at+cmgf=1\r\n", result))
        return finish(Outcome::PortFailed, 0);
    pause(1000);
    // The answers of the set-up commands are in before the destination goes.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const qsizetype commandMark = m_answer.size();
    if (!writeOrFail("at+cmgs=\"" + number + "\"\r\n", result))
        return finish(Outcome::PortFailed, commandMark);
    faultPoint("outbox.destination");
    pause(1000);
    const bool prompted = waitFor(
        [&] { return m_answer.indexOf("> ", commandMark) >= 0 || hasFinalError(commandMark); },
        m_timing.promptWaitMs);
    const qsizetype prompt = m_answer.indexOf("> ", commandMark);
    if (!prompted || prompt < 0) {
        if (hasFinalError(commandMark))
            return finish(Outcome::Refused, commandMark);
        // A modem waiting for a text it never prompted for: cancel, so that
        // the next command is never taken as message text.
        m_line.write(Holder::Sender, QByteArray(1, kEscape));
        return finish(Outcome::Unanswered, commandMark);
    }
    const qsizetype textMark = prompt + 2;
    // Written down before the modem has the text, so that a stop from here
    // to the confirmation never sends it twice.
    try {
        OutboxInFlight(m_queue.folder()).record(m_inFlightKey);
    } catch (const OperationError& error) {
        reportError(error.text());
        m_line.write(Holder::Sender, QByteArray(1, kEscape));
        return finish(Outcome::Unanswered, commandMark);
    }
    if (!writeOrFail(text + kCtrlZ, result))
        return finish(Outcome::PortFailed, commandMark);
    pause(3000);
    // Modems take up to two minutes to confirm; a text they took is never
    // sent again, so the wait is long.
    const auto confirmed = [&] { return isConfirmed(afterEcho(textMark, text)); };
    const auto ended = [&] {
        const qsizetype answer = afterEcho(textMark, text);
        return hasFinalError(answer) || endedWithoutReference(answer);
    };
    waitFor([&] { return confirmed() || ended(); }, settings.waits.confirmationMs);
    if (confirmed())
        return finish(Outcome::Accepted, commandMark);
    if (ended())
        return finish(Outcome::Refused, commandMark);
    return finish(Outcome::Unconfirmed, commandMark);
}

QStringList OutboxSender::filesToSend() const {
    QStringList files = m_queue.claimedFiles();
    for (const QString& name : m_list)
        if (!files.contains(name))
            files.append(name);
    return files;
}

void OutboxSender::sendOutbox() {
    if (m_sending)
        return;
    m_sending = true;
    m_counts = {};
    struct Done {
        OutboxSender& sender;
        ~Done() {
            sender.m_sending = false;
            sender.m_line.release(ModemLine::Holder::Sender);
            sender.m_counts.waiting = sender.waitingLines();
        }
    } done{*this};
    // A line left in flight by a gateway that stopped may have gone out.
    const OutboxInFlight inFlight(m_queue.folder());
    if (const auto key = inFlight.recorded())
        m_mayHaveBeenSent.insert(*key);
    const QStringList files = filesToSend();
    if (!files.isEmpty() && !takeLine())
        return; // nothing claimed, nothing sent: all of it waits
    bool stopped = false;
    for (const QString& listed : files) {
        QString name;
        QList<QByteArray> lines;
        try {
            name = OutboxQueue::isClaimed(listed) ? listed : m_queue.claim(listed);
            if (name.isEmpty()) {
                qCInfo(lcOutbox).noquote()
                    << listed << "waits until the earlier file of its name has gone";
                continue;
            }
            lines = m_queue.readLines(name);
        } catch (const OperationError& error) {
            // A file gone meanwhile was sent by an earlier send; one that is
            // there but cannot be read stays, and the operator is told.
            if (QFileInfo::exists(QDir(m_queue.folder()).filePath(name.isEmpty() ? listed : name)))
                reportError(lcOutbox(), error.text());
            else
                qCWarning(lcOutbox).noquote() << error.text();
            continue;
        }
        // The claimed file always holds what is still to send, written as
        // soon as a line is done, so that an interrupted send never repeats
        // a line.
        auto keep = [&](const QList<QByteArray>& kept) {
            try {
                m_queue.keepLines(name, kept);
                return true;
            } catch (const OperationError& error) {
                reportError(lcOutbox(),
                            error.text() + QStringLiteral("; the outbox waits, and the lines "
                                                          "done are not sent again"));
                return false;
            }
        };
        if (lines.isEmpty())
            keep({});
        QList<QByteArray> remaining;
        for (qsizetype i = 0; i < lines.size() && !stopped; ++i) {
            const QByteArray& line = lines.at(i);
            const LineFate fate = sendOutboxLine(OutboxQueue::originalName(name), line);
            stopped = fate == LineFate::Stop || fate == LineFate::FailedThenStop;
            if (fate == LineFate::Sent) {
                ++m_counts.sent;
                if (isLeakAlertFile(OutboxQueue::originalName(name)))
                    ++m_counts.alertsSent;
            } else if (fate == LineFate::MovedToFailed || fate == LineFate::FailedThenStop)
                ++m_counts.failed;
            if (fate == LineFate::Kept || fate == LineFate::Stop) {
                remaining.append(line);
                continue;
            }
            const QByteArray key = inFlightKey(OutboxQueue::originalName(name), line);
            // Nothing more goes out while the file cannot record what went;
            // what went is remembered, so that it never goes twice nor is
            // called unconfirmed.
            if (!keep(remaining + lines.mid(i + 1))) {
                stopped = true;
                m_doneNotDropped.insert(key);
                continue;
            }
            m_doneNotDropped.remove(key);
            if (fate == LineFate::Sent || fate == LineFate::DoneBefore) {
                m_mayHaveBeenSent.remove(key);
                inFlight.clear(key);
            }
        }
        if (stopped)
            break;
    }
    if (!stopped) {
        m_list.clear();
        notifyList();
    }
}

int OutboxSender::waitingLines() const {
    int count = 0;
    for (const QString& name : m_queue.claimedFiles() + m_queue.listFiles()) {
        try {
            count += static_cast<int>(m_queue.readLines(name).size());
        } catch (const OperationError&) {
            // Gone meanwhile, or unreadable: the send has said so already.
        }
    }
    return count;
}

bool OutboxSender::takeLine() {
    const GatewaySettings settings = m_settings();
    if (settings.noModem()) {
        reportError(lcOutbox(), QStringLiteral("Cannot open port %1: no modem is attached")
                                    .arg(settings.serial.portName));
        return false;
    }
    if (!m_line.claim(ModemLine::Holder::Sender,
                      [this](const QByteArray& bytes) { received(bytes); })) {
        reportError(lcOutbox(), m_line.errorString());
        return false;
    }
    return true;
}

bool OutboxSender::moveToFailed(const QString& fileName, const QByteArray& line,
                                const QList<QByteArray>& reason) {
    try {
        const QString path = m_queue.moveToFailed(fileName, line, reason);
        qCWarning(lcOutbox).noquote() << "a line of" << fileName << "moved to" << path;
        return true;
    } catch (const OperationError& error) {
        reportError(lcOutbox(), error.text());
        return false;
    }
}

OutboxSender::LineFate OutboxSender::sendOutboxLine(const QString& fileName,
                                                    const QByteArray& line) {
    const QByteArray key = inFlightKey(fileName, line);
    const OutboxInFlight inFlight(m_queue.folder());
    if (m_doneNotDropped.contains(key))
        return LineFate::DoneBefore;
    if (m_mayHaveBeenSent.contains(key)) {
        // Its move to the failed folder did not go through before, or the
        // gateway stopped while the modem had it: it is not sent again.
        if (!moveToFailed(fileName, line, {kNotConfirmed}))
            return LineFate::Kept;
        m_mayHaveBeenSent.remove(key);
        inFlight.clear(key);
        return LineFate::MovedToFailed;
    }
    const OutboxLine message = OutboxLine::split(line);
    QString unsendable = message.unsafeReason();
    const GsmText text = toGsmText(message.text);
    if (unsendable.isEmpty())
        unsendable = text.error;
    if (!unsendable.isEmpty()) {
        qCWarning(lcOutbox).noquote() << "not sent:" << unsendable << "in a line of" << fileName;
        return moveToFailed(fileName, line, {unsendable.toLatin1()}) ? LineFate::MovedToFailed
                                                                     : LineFate::Kept;
    }
    m_inFlightKey = key;
    const Result result = sendLine(message.number, text.septets);
    // Only a text the modem took and did not refuse stays in flight: a sent
    // one until its file no longer holds it, an unconfirmed one until it is
    // in the failed folder.
    if (result.outcome != Outcome::Accepted && result.outcome != Outcome::Unconfirmed)
        inFlight.clear(key);
    switch (result.outcome) {
    case Outcome::Accepted:
        m_refusals.remove(key);
        return LineFate::Sent;
    case Outcome::Refused:
        return refused(fileName, line, result);
    case Outcome::Unconfirmed:
        // The modem took the text: it may be on its way, so it is never
        // sent again; the operator decides. A modem still busy with it gets
        // no more now.
        qCWarning(lcOutbox).noquote() << "the modem did not confirm" << line << "from" << fileName
                                      << ":" << result.answer.join(" | ");
        m_refusals.remove(key);
        if (moveToFailed(fileName, line, QList<QByteArray>{kNotConfirmed} + result.answer)) {
            inFlight.clear(key);
            return LineFate::FailedThenStop;
        }
        m_mayHaveBeenSent.insert(key);
        return LineFate::Stop;
    case Outcome::Unanswered:
        qCWarning(lcOutbox).noquote() << "the modem gave no prompt for" << line << "from"
                                      << fileName << "; the outbox is sent again later";
        return LineFate::Stop;
    case Outcome::PortFailed:
        reportError(lcOutbox(), result.error);
        return LineFate::Stop;
    }
    return LineFate::Stop;
}

OutboxSender::LineFate OutboxSender::refused(const QString& fileName, const QByteArray& line,
                                             const Result& result) {
    // A refusal is the modem's word that nothing went: the line is tried
    // again, and after this many refusals in a row it stops holding up the
    // queue.
    const QByteArray key = inFlightKey(fileName, line);
    const int refusals = ++m_refusals[key];
    qCWarning(lcOutbox).noquote() << "the modem refused" << line << "from" << fileName << "("
                                  << refusals << "in a row):" << result.answer.join(" | ");
    if (refusals < kRefusalsBeforeFailed || !moveToFailed(fileName, line, result.answer))
        return LineFate::Kept;
    m_refusals.remove(key);
    return LineFate::MovedToFailed;
}

} // namespace tplus::gateway
