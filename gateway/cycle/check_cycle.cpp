#include "check_cycle.h"

#include "ansi_text_file.h"
#include "clock.h"
#include "error_hub.h"
#include "fault_point.h"
#include "io_error.h"
#include "pause.h"
#include "problem_sink.h"
#include "program_directory.h"
#include "short_date.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <exception>
#include <functional>

Q_LOGGING_CATEGORY(lcCycle, "gateway.cycle", QtInfoMsg)

namespace tplus::gateway {

namespace {

using Holder = ModemLine::Holder;

// The listing command sequence: step n sends kCommands[n - 1]; the step
// after the last closes the listing.
constexpr const char* kCommands[] = {
    "ate1",      "at+cpms=MT,MT,MT", "at+cnmi=2,1,0,0,1",
    "at+cmgf=1", "at+cscs=\"GSM\"",  "at+csmp=17,169,0,240",
    "at+cmgf=1", "at+cmgl=\"all\"",
};
constexpr int kCommandCount = static_cast<int>(std::size(kCommands));
constexpr int kListingCommandStep = kCommandCount;
constexpr int kLastCommandStep = kCommandCount + 1;
constexpr char kEscape = 27;

} // namespace

CheckCycle::Timings CheckCycle::Timings::scaledByEnvironment() {
    Timings t;
    for (int* interval : {&t.listingDelay, &t.commandPace, &t.collectWait, &t.processDelay,
                          &t.deletePace, &t.deletionEndDelay})
        *interval = std::max(1, scaledPause(*interval));
    return t;
}

CheckCycle::CheckCycle(SerialPortFactory factory, QObject* parent)
    : CheckCycle(std::move(factory), Timings{}, parent) {}

CheckCycle::CheckCycle(SerialPortFactory factory, Timings timings, QObject* parent)
    : CheckCycle(*new ModemLine(std::move(factory)), timings, parent) {
    m_ownLine.reset(m_line);
}

CheckCycle::CheckCycle(ModemLine& line, Timings timings, QObject* parent)
    : QObject(parent), m_timings(timings), m_line(&line) {
    initTimer(m_commandTimer, "Timer1", m_timings.commandPace, &CheckCycle::Timer1Timer);
    initTimer(m_checkTimer, "Timer2", m_settings.checkInterval, &CheckCycle::Timer2Timer);
    initTimer(m_listingTimer, "Timer3", m_timings.listingDelay, &CheckCycle::Timer3Timer);
    initTimer(m_processTimer, "Timer4", m_timings.processDelay, &CheckCycle::Timer4Timer);
    initTimer(m_deletionTimer, "Timer5", m_timings.deletePace, &CheckCycle::Timer5Timer);
    initTimer(m_deletionEndTimer, "Timer6", m_timings.deletionEndDelay, &CheckCycle::Timer6Timer);
    initTimer(m_listingEndTimer, "listingEndWait", 0, &CheckCycle::endListingWait);
    m_listingEndTimer.setSingleShot(true);
    initTimer(m_signalWaitTimer, "signalQualityWait", 0, &CheckCycle::endSignalQuality);
    m_signalWaitTimer.setSingleShot(true);
    connect(m_line, &ModemLine::received, this, &CheckCycle::ComPort1RxChar);
    m_checkTimer.start();
}

CheckCycle::~CheckCycle() {
    // A line of its own closes with it; a shared one stays with its owner.
    m_line->release(Holder::Cycle);
}

void CheckCycle::initTimer(QTimer& timer, const char* name, int interval,
                           void (CheckCycle::*handler)()) {
    timer.setObjectName(QLatin1String(name));
    timer.setInterval(interval);
    connect(&timer, &QTimer::timeout, this, handler);
}

void CheckCycle::loadSettings() {
    loadSettingsFrom(programPath(QStringLiteral("modem.ini")),
                     programPath(QStringLiteral("norquadi.ini")));
}

void CheckCycle::loadSettingsOnActivation() {
    try {
        loadSettings();
        m_lastLoadError.clear();
    } catch (const OperationError& error) {
        if (error.text() == m_lastLoadError)
            return;
        m_lastLoadError = error.text();
        // Once, naming the file and the line: the box and a headless log alike.
        reportError(lcCycle(), error.text());
    }
}

void CheckCycle::loadSettingsFrom(const QString& modemIniPath, const QString& norquadiPath) {
    m_portReady = true;
    GatewaySettings settings = m_settings;
    // Every file is read, so that one load tells all their problems: the
    // first error stops the load, the others are told as notes.
    QStringList notes;
    std::exception_ptr stopped;
    const auto readStopping = [&](const std::function<void()>& read) {
        try {
            read();
        } catch (const OperationError& error) {
            if (stopped)
                notes << error.text();
            else
                stopped = std::current_exception();
        }
    };
    loadAlarmDirectory(settings, norquadiPath, &notes);
    readStopping([&] { loadModemSettings(settings, modemIniPath, &notes); });
    readStopping([&] {
        loadModemWaits(settings.waits,
                       QFileInfo(modemIniPath).dir().filePath(QStringLiteral("modem_waits.ini")));
    });
    m_settingsProblems.tell(lcCycle(), notes);
    applySettings(settings); // the values read before a failing line count
    if (stopped)
        std::rethrow_exception(stopped);
    setNextCheckCaption();
}

void CheckCycle::applySettings(const GatewaySettings& settings) {
    const SerialSettings& a = m_settings.serial;
    const SerialSettings& b = settings.serial;
    const bool lineChanged = a.portName != b.portName || a.baudRate != b.baudRate ||
                             a.dataBits != b.dataBits || a.parity != b.parity ||
                             a.stopBits != b.stopBits;
    const int previousInterval = m_settings.checkInterval;
    m_settings = settings;
    if (lineChanged && m_line->isOpen()) {
        if (!m_line->reopen(m_settings.serial))
            m_portReady = false;
        emit portStateChanged(m_line->isOpen());
    }
    if (m_settings.checkInterval <= 0) {
        m_checkTimer.stop();
    } else if (m_settings.checkInterval != previousInterval || !m_checkTimer.isActive()) {
        m_checkTimer.setInterval(m_settings.checkInterval);
        m_checkTimer.start();
    }
}

void CheckCycle::setDeleteAfterProcessing(bool on) {
    m_settings.deleteAfterProcessing = on;
}

void CheckCycle::setNextCheckCaption() {
    const QDateTime next = Clock::currentDateTime().addMSecs(m_settings.checkInterval);
    m_nextCheckCaption = shortDateText(next.date()) + QLatin1Char(' ') + longTimeText(next.time());
    emit nextCheckCaptionChanged(m_nextCheckCaption);
}

void CheckCycle::toggleFor(Holder holder) {
    m_portReady = true;
    if (m_line->isOpen()) {
        m_line->close(holder);
        if (m_line->isOpen())
            m_portReady = false;
    } else if (!m_line->open(holder, m_settings.serial)) {
        m_portReady = false;
        // The window stays silent; someone running headless still learns why
        // nothing happens, without a line every cycle.
        const QString why = QStringLiteral("Cannot open the modem port %1: %2")
                                .arg(m_settings.serial.portName, m_line->errorString());
        if (why != m_lastPortError)
            qCWarning(lcCycle).noquote() << why;
        m_lastPortError = why;
        m_report.error = why;
    } else {
        m_lastPortError.clear();
        if (m_line->isOpen())
            m_report.portOpened = true;
    }
    emit portStateChanged(m_line->isOpen());
}

void CheckCycle::togglePort() {
    if (!m_line->claim(Holder::Operator)) {
        reportError(lcCycle(), m_line->errorString());
        return;
    }
    toggleFor(Holder::Operator);
    if (!m_line->isOpen())
        m_line->release(Holder::Operator);
}

bool CheckCycle::writeLine(const QByteArray& command) {
    emit transmitted();
    if (m_line->write(Holder::Cycle, command + "\r\n"))
        return true;
    reportError(lcCycle(), m_line->errorString());
    return false;
}

void CheckCycle::sendCommand(const QString& text, bool withLineEnd) {
    QByteArray bytes = toAnsi(text);
    if (withLineEnd)
        bytes += "\r\n";
    emit transmitted();
    if (!m_line->write(Holder::Operator, bytes))
        throw OperationError(m_line->errorString());
}

void CheckCycle::appendListingLine(const QString& line) {
    m_listing.appendLine(toAnsi(line));
    emit listingChanged();
}

void CheckCycle::appendReceived(const QByteArray& bytes) {
    m_listing.appendReceived(bytes);
    emit receivedBytes();
    emit listingChanged();
    if (m_listingEndTimer.isActive() && listingAnswered())
        endListingWait();
    if (m_signalWaitTimer.isActive() && signalQualityAnswered(m_listing.text().mid(m_signalMark)))
        endSignalQuality();
}

bool CheckCycle::listingAnswered() const {
    if (m_listingMark < 0)
        return false;
    // Whole lines after the listing command; a final result right after an
    // entry's header is that entry's text.
    const QByteArray text = m_listing.text().mid(m_listingMark);
    QList<QByteArray> lines = text.split('\n');
    lines.removeLast(); // unended, or empty after a final LF
    bool afterHeader = false;
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const bool finalResult = line == "OK" || line == "ERROR" || line.startsWith("+CMS ERROR") ||
                                 line.startsWith("+CME ERROR");
        if (finalResult && !afterHeader)
            return true;
        afterHeader = line.startsWith("+CMGL:");
    }
    return false;
}

void CheckCycle::startListing() {
    m_listing.clear();
    const QDateTime now = Clock::currentDateTime();
    m_listing.appendLine(shortDateText(now.date()).toLatin1());
    m_listing.appendLine(longTimeText(now.time()).toLatin1());
    emit listingChanged();
    m_commandTimer.start();
    m_commandStep = 0;
    m_deletionPosition = 1;
    m_listingMark = -1;
}

void CheckCycle::forceCheck() {
    checkTick();
}

void CheckCycle::checkTick() {
    if (m_running) {
        // One cycle at a time: the port, the listing and the files are shared.
        // Said once a run: at an interval shorter than a cycle it is every tick.
        if (!m_toldTickSkipped)
            qCInfo(lcCycle).noquote()
                << QStringLiteral("check tick while a cycle runs: skipped (said once; at "
                                  "every tick it means that the check interval, %1 ms, is "
                                  "shorter than a cycle: lengthen it on line 12 of modem.ini)")
                       .arg(m_settings.checkInterval);
        m_toldTickSkipped = true;
        return;
    }
    m_listing.clear();
    emit listingChanged();
    m_report = {};
    if (!m_settings.noModem()) {
        if (!m_line->claim(Holder::Cycle)) {
            // An outbox send still has the modem: the next tick tries again.
            qCWarning(lcCycle).noquote() << m_line->errorString();
            appendListingLine(m_line->errorString());
            m_report.error = m_line->errorString();
            emit cycleReported(m_report);
            return;
        }
        toggleFor(Holder::Cycle);
    }
    if (!m_portReady) {
        m_line->release(Holder::Cycle);
        emit cycleReported(m_report);
        return;
    }
    m_running = true;
    emit cycleStarted();
    if (!m_settings.noModem())
        leaveTextEntry();
    m_listingTimer.start();
}

void CheckCycle::leaveTextEntry() {
    // A gateway stopped right after "at+cmgs" leaves the modem waiting for
    // a message text, where the listing commands would go as text. ESC
    // cancels such a text (the modem answers OK) and is ignored in command
    // mode; the wait before the listing is the bound on its answer.
    emit transmitted();
    if (!m_line->write(Holder::Cycle, QByteArray(1, kEscape)))
        qCWarning(lcCycle).noquote() << "ESC not sent:" << m_line->errorString();
}

void CheckCycle::beginListing() {
    if (!m_settings.noModem())
        startListing();
    m_listingTimer.stop();
    m_processTimer.start();
}

void CheckCycle::sendNextCommand() {
    ++m_commandStep;
    if (m_commandStep == kListingCommandStep)
        m_commandTimer.setInterval(m_timings.collectWait);
    if (m_commandStep >= 1 && m_commandStep <= kCommandCount) {
        const qsizetype mark = m_listing.text().size();
        if (writeLine(kCommands[m_commandStep - 1]) && m_commandStep == kListingCommandStep)
            m_listingMark = mark;
    } else if (m_commandStep == kLastCommandStep) {
        m_commandTimer.stop();
        m_commandTimer.setInterval(m_timings.commandPace);
        m_commandStep = 0;
        m_listing.appendLine(QByteArray());
        emit listingChanged();
    }
}

void CheckCycle::processListing() {
    m_processTimer.stop();
    // A long listing is still coming in: the port stays open for its final
    // result, a bounded time, so that no entry is cut off.
    if (!m_settings.noModem() && m_listingMark >= 0 && m_line->isOpen() && !listingAnswered() &&
        m_settings.waits.listingEndMs > 0) {
        m_listingEndTimer.start(m_settings.waits.listingEndMs);
        return;
    }
    processAnsweredListing();
}

void CheckCycle::endListingWait() {
    if (m_listingEndTimer.isActive())
        m_listingEndTimer.stop();
    else
        qCWarning(lcCycle) << "the listing had no final result after"
                           << m_settings.waits.listingEndMs
                           << "ms more; the port is closed all the same";
    processAnsweredListing();
}

void CheckCycle::processAnsweredListing() {
    m_report.modemAnswered = !m_settings.noModem() && listingAnswered();
    m_listingMark = -1;
    closePortAfterListing();
    for (const ListingEntry& entry : m_listing.parse().entries)
        if (entry.fromModem)
            ++m_report.counts.listed;
    readMailIntoListing();
    if (!sortAndSettleMail()) {
        // The rest of the cycle waits for the next tick.
        finishCycle();
        return;
    }
    setNextCheckCaption();
    deleteOrSend();
}

void CheckCycle::closePortAfterListing() {
    if (!m_settings.noModem())
        toggleFor(Holder::Cycle);
    m_listing.appendLine(QByteArray());
    emit listingChanged();
    m_positionsToDelete.clear();
}

void CheckCycle::readMailIntoListing() {
    if (!m_mailStep)
        return;
    QStringList mailLines;
    try {
        m_mailStep->readMail(m_settings.mailbox, mailLines);
    } catch (const std::exception& error) {
        stepFailed(QString::fromStdString(error.what()));
    }
    for (const QString& line : mailLines)
        m_listing.appendLine(toAnsi(line));
    emit listingChanged();
}

bool CheckCycle::sortAndSettleMail() {
    bool sorted = false;
    bool mailSorted = false; // written to files or kept for the next pass
    try {
        // Only listed entries that are written to a file are deleted later.
        const SortingOutcome outcome = sortListing();
        if (!m_settings.noModem())
            m_positionsToDelete = outcome.deletablePositions;
        m_report.counts.messageFiles = static_cast<int>(outcome.messageFiles.size());
        m_report.counts.alarmFiles = static_cast<int>(outcome.alarmFiles.size());
        sorted = mailSorted = true;
    } catch (const SortingStopped& error) {
        mailSorted = error.keptAll();
        // What it wrote before it stopped stays, and counts.
        m_report.counts.messageFiles = static_cast<int>(error.written().messageFiles.size());
        m_report.counts.alarmFiles = static_cast<int>(error.written().alarmFiles.size());
        stepFailed(error.text());
    } catch (const std::exception& error) {
        stepFailed(QString::fromStdString(error.what()));
    }
    if (m_mailStep) {
        try {
            m_mailStep->finishMail(mailSorted);
        } catch (const std::exception& error) {
            // The files are written: the cycle goes on to deletion and outbox.
            stepFailed(QString::fromStdString(error.what()));
        }
        const MailStep::Counts mail = m_mailStep->lastCounts();
        m_report.counts.mailsRead = mail.sorted;
        m_report.counts.mailsLeft = mail.left;
        if (!mail.failure.isEmpty())
            m_report.error = mail.failure;
    }
    return sorted;
}

SortingOutcome CheckCycle::sortListing() {
    SortingPass pass(programDirectory(), m_settings.alarmDirectory);
    pass.setHistoryObserver([this](const QList<QByteArray>& lines) {
        m_history = lines;
        emit historyChanged(lines);
    });
    pass.setStagingObserver([this](const QList<QByteArray>& lines) {
        m_staging = lines;
        emit stagingChanged(lines);
    });
    pass.setLedgerPath(programPath(QStringLiteral("sms_sorted.txt")));
    if (m_mailStep) {
        m_mailStep->completeSorted();
        pass.setMailRecorder([this](const ListingEntry& entry, const QStringList& staged) {
            return m_mailStep->recordSorted(entry, staged);
        });
    }
    return pass.runListing(m_listing.parse());
}

void CheckCycle::deleteOrSend() {
    if (m_settings.deleteAfterProcessing && !m_settings.noModem()) {
        toggleFor(Holder::Cycle);
        if (m_portReady) {
            m_deletionsDone = 0;
            emit deletionProgress(true, 0, 0, static_cast<int>(m_positionsToDelete.size()));
            m_deletionTimer.start();
            return;
        }
        // The port did not open again: what was listed stays for the next cycle.
    }
    sendOutboxAndFinish();
}

void CheckCycle::deleteNextPosition() {
    if (m_deletionsDone < m_positionsToDelete.size()) {
        m_deletionPosition = m_positionsToDelete.at(m_deletionsDone);
        ++m_deletionsDone;
        emit deletionProgress(true, m_deletionPosition, m_deletionsDone,
                              static_cast<int>(m_positionsToDelete.size()));
        writeLine("at+cmgd=" + QByteArray::number(m_deletionPosition));
        faultPoint("cycle.deleted");
    }
    if (m_deletionsDone >= m_positionsToDelete.size()) {
        m_deletionTimer.stop();
        m_deletionEndTimer.start();
    }
}

void CheckCycle::endDeletionPass() {
    m_deletionEndTimer.stop();
    m_report.counts.deleted = m_deletionsDone;
    toggleFor(Holder::Cycle);
    emit deletionProgress(false, m_deletionPosition, 0, 0);
    sendOutboxAndFinish();
}

void CheckCycle::sendOutboxAndFinish() {
    // The sender takes the line in its turn.
    m_line->release(Holder::Cycle);
    sendOutbox(true);
    if (m_outboxStep) {
        const OutboxStep::Counts outbox = m_outboxStep->lastCounts();
        m_report.counts.smsSent = outbox.sent;
        m_report.counts.smsFailed = outbox.failed;
        m_report.counts.smsWaiting = outbox.waiting;
        m_report.counts.alertsSent = outbox.alertsSent;
    }
    if (!askSignalQuality())
        finishCycle();
}

bool CheckCycle::askSignalQuality() {
    const int wait = m_settings.waits.signalQualityMs;
    if (wait <= 0 || m_settings.noModem())
        return false;
    m_report.signalAsked = true;
    // A send still holding the modem, or a port that will not open, costs
    // only this reading: the cycle's own work is done.
    if (!m_line->claim(Holder::Cycle)) {
        qCWarning(lcCycle).noquote() << "signal quality not asked:" << m_line->errorString();
        return false;
    }
    if (!m_line->isOpen() && !m_line->open(Holder::Cycle, m_settings.serial)) {
        qCWarning(lcCycle).noquote() << "signal quality not asked: cannot open the modem port"
                                     << m_settings.serial.portName << ":" << m_line->errorString();
        return false;
    }
    emit portStateChanged(true);
    m_signalMark = m_listing.text().size();
    if (!writeLine(kSignalQualityCommand)) {
        m_signalMark = -1;
        m_line->close(Holder::Cycle);
        emit portStateChanged(m_line->isOpen());
        return false;
    }
    m_signalWaitTimer.start(wait);
    return true;
}

void CheckCycle::endSignalQuality() {
    const bool answered = m_signalWaitTimer.isActive();
    m_signalWaitTimer.stop();
    const QByteArray answer = m_listing.text().mid(m_signalMark);
    m_signalMark = -1;
    m_report.signal = parseSignalQuality(answer);
    if (m_report.signal)
        qCInfo(lcCycle).noquote() << "signal quality:" << signalQualityText(*m_report.signal);
    else if (answered)
        qCWarning(lcCycle).noquote() << "signal quality: the modem answered without a reading:"
                                     << ModemListing::splitLines(answer).join(" | ");
    else
        qCWarning(lcCycle).noquote()
            << "signal quality: no answer within" << m_settings.waits.signalQualityMs << "ms";
    m_line->close(Holder::Cycle);
    emit portStateChanged(m_line->isOpen());
    finishCycle();
}

void CheckCycle::sendOutbox(bool refreshFirst) {
    if (!m_outboxStep)
        return;
    try {
        if (refreshFirst)
            m_outboxStep->refreshOutbox();
        m_outboxStep->sendOutbox();
    } catch (const std::exception& error) {
        reportError(lcCycle(), QString::fromStdString(error.what()));
    }
}

void CheckCycle::finishCycle() {
    m_line->release(Holder::Cycle);
    m_running = false;
    qCInfo(lcCycle).noquote() << cycleSummary(m_report.counts);
    emit cycleReported(m_report);
    emit cycleFinished();
}

void CheckCycle::stepFailed(const QString& text) {
    m_report.error = text;
    reportError(lcCycle(), text);
}

} // namespace tplus::gateway
