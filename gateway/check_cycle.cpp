#include "check_cycle.h"

#include "ansi_text_file.h"
#include "error_hub.h"
#include "io_error.h"
#include "problem_sink.h"
#include "program_directory.h"
#include "short_date.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCycle, "gateway.cycle", QtWarningMsg)

namespace tplus::gateway {

namespace {

constexpr int kLastCommandStep = 9;

} // namespace

CheckCycle::CheckCycle(SerialPortFactory factory, QObject* parent)
    : CheckCycle(std::move(factory), Timings{}, parent) {}

CheckCycle::CheckCycle(SerialPortFactory factory, Timings timings, QObject* parent)
    : QObject(parent), m_timings(timings), m_port(factory(this)) {
    Timer1.setInterval(m_timings.commandPace);
    Timer2.setInterval(m_settings.checkInterval);
    Timer3.setInterval(m_timings.listingDelay);
    Timer4.setInterval(m_timings.processDelay);
    Timer5.setInterval(m_timings.deletePace);
    Timer6.setInterval(m_timings.deletionEndDelay);
    connect(&Timer1, &QTimer::timeout, this, &CheckCycle::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &CheckCycle::Timer2Timer);
    connect(&Timer3, &QTimer::timeout, this, &CheckCycle::Timer3Timer);
    connect(&Timer4, &QTimer::timeout, this, &CheckCycle::Timer4Timer);
    connect(&Timer5, &QTimer::timeout, this, &CheckCycle::Timer5Timer);
    connect(&Timer6, &QTimer::timeout, this, &CheckCycle::Timer6Timer);
    connect(m_port.get(), &SerialPort::received, this, &CheckCycle::ComPort1RxChar);
    Timer2.start();
}

CheckCycle::~CheckCycle() {
    if (m_port)
        m_port->close();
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
        if (error.text() == m_lastLoadError) {
            reportProblem(error.text());
            return;
        }
        m_lastLoadError = error.text();
        reportError(error.text());
    }
}

void CheckCycle::loadSettingsFrom(const QString& modemIniPath, const QString& norquadiPath) {
    m_portReady = true;
    GatewaySettings settings = m_settings;
    loadAlarmDirectory(settings, norquadiPath);
    try {
        loadModemSettings(settings, modemIniPath);
    } catch (...) {
        applySettings(settings); // the values read before the failing line count
        throw;
    }
    applySettings(settings);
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
    if (lineChanged && m_port->isOpen()) {
        m_port->close();
        if (!m_port->open(m_settings.serial))
            m_portReady = false;
        emit portStateChanged(m_port->isOpen());
    }
    if (m_settings.checkInterval <= 0) {
        Timer2.stop();
    } else if (m_settings.checkInterval != previousInterval || !Timer2.isActive()) {
        Timer2.setInterval(m_settings.checkInterval);
        Timer2.start();
    }
}

void CheckCycle::setDeleteAfterProcessing(bool on) {
    m_settings.deleteAfterProcessing = on;
}

void CheckCycle::setNextCheckCaption() {
    const QDateTime next = QDateTime::currentDateTime().addMSecs(m_settings.checkInterval);
    m_nextCheckCaption = shortDateText(next.date()) + QLatin1Char(' ') + longTimeText(next.time());
    emit nextCheckCaptionChanged(m_nextCheckCaption);
}

void CheckCycle::togglePort() {
    m_portReady = true;
    if (m_port->isOpen()) {
        m_port->close();
        if (m_port->isOpen())
            m_portReady = false;
    } else if (!m_port->open(m_settings.serial)) {
        m_portReady = false;
        qCInfo(lcCycle).noquote() << m_port->errorString();
    }
    emit portStateChanged(m_port->isOpen());
}

bool CheckCycle::writeLine(const QByteArray& command) {
    emit transmitted();
    if (m_port->write(command + "\r\n"))
        return true;
    reportError(m_port->errorString());
    return false;
}

void CheckCycle::sendCommand(const QString& text, bool withLineEnd) {
    QByteArray bytes = toAnsi(text);
    if (withLineEnd)
        bytes += "\r\n";
    emit transmitted();
    if (!m_port->write(bytes))
        throw OperationError(m_port->errorString());
}

void CheckCycle::appendListingLine(const QString& line) {
    m_listing.appendLine(toAnsi(line));
    emit listingChanged();
}

void CheckCycle::ComPort1RxChar(const QByteArray& bytes) {
    m_listing.appendReceived(bytes);
    emit receivedBytes();
    emit listingChanged();
}

void CheckCycle::startListing() {
    m_listing.clear();
    const QDateTime now = QDateTime::currentDateTime();
    m_listing.appendLine(shortDateText(now.date()).toLatin1());
    m_listing.appendLine(longTimeText(now.time()).toLatin1());
    emit listingChanged();
    Timer1.start();
    m_commandStep = 0;
    m_deletionPosition = 1;
}

void CheckCycle::forceCheck() {
    Timer2Timer();
}

void CheckCycle::Timer2Timer() {
    if (m_running) {
        // One cycle at a time: the port, the listing and the files are shared.
        qCInfo(lcCycle) << "check tick while a cycle runs: skipped";
        return;
    }
    m_listing.clear();
    emit listingChanged();
    if (!m_settings.noModem())
        togglePort();
    if (m_portReady) {
        m_running = true;
        emit cycleStarted();
        Timer3.start();
    }
}

void CheckCycle::Timer3Timer() {
    if (!m_settings.noModem())
        startListing();
    Timer3.stop();
    Timer4.start();
}

void CheckCycle::Timer1Timer() {
    ++m_commandStep;
    switch (m_commandStep) {
    case 1:
        writeLine("ate1");
        break;
    case 2:
        writeLine("at+cpms=MT,MT,MT");
        break;
    case 3:
        writeLine("at+cnmi=2,1,0,0,1");
        break;
    case 4:
        writeLine("at+cmgf=1");
        break;
    case 5:
        writeLine("at+cscs=\"GSM\"");
        break;
    case 6:
        writeLine("at+csmp=17,169,0,240");
        break;
    case 7:
        writeLine("at+cmgf=1");
        break;
    case 8:
        Timer1.setInterval(m_timings.collectWait);
        writeLine("at+cmgl=\"all\"");
        break;
    case kLastCommandStep:
        Timer1.stop();
        Timer1.setInterval(m_timings.commandPace);
        m_commandStep = 0;
        m_listing.appendLine(QByteArray());
        emit listingChanged();
        break;
    default:
        break;
    }
}

SortingOutcome CheckCycle::sortListing() {
    SortingPass pass(programDirectory(), m_settings.alarmDirectory, m_clock);
    pass.setHistoryObserver([this](const QList<QByteArray>& lines) {
        m_history = lines;
        emit historyChanged(lines);
    });
    pass.setStagingObserver([this](const QList<QByteArray>& lines) {
        m_staging = lines;
        emit stagingChanged(lines);
    });
    return pass.run(m_listing.lines());
}

void CheckCycle::Timer4Timer() {
    if (!m_settings.noModem())
        togglePort();
    Timer4.stop();
    m_listing.appendLine(QByteArray());
    emit listingChanged();
    // Only what the modem itself listed is deleted later.
    m_positionsToDelete = m_settings.noModem() ? QList<int>() : m_listing.listedPositions();

    if (m_mailStep) {
        QStringList mailLines;
        try {
            m_mailStep->readMail(m_settings.mailbox, mailLines);
        } catch (const std::exception& error) {
            reportError(QString::fromStdString(error.what()));
        }
        for (const QString& line : mailLines)
            m_listing.appendLine(toAnsi(line));
        emit listingChanged();
    }
    bool sorted = false;
    try {
        sortListing();
        sorted = true;
    } catch (const std::exception& error) {
        // The rest of the cycle waits for the next tick.
        reportError(QString::fromStdString(error.what()));
    }
    if (m_mailStep) {
        try {
            m_mailStep->finishMail(sorted);
        } catch (const std::exception& error) {
            // The files are written: the cycle goes on to deletion and outbox.
            reportError(QString::fromStdString(error.what()));
        }
    }
    if (!sorted) {
        finishCycle();
        return;
    }
    setNextCheckCaption();

    if (m_settings.deleteAfterProcessing && !m_settings.noModem()) {
        togglePort();
        if (m_portReady) {
            m_deletionsDone = 0;
            emit deletionProgress(true, 0, 0, static_cast<int>(m_positionsToDelete.size()));
            Timer5.start();
            return;
        }
        // The port did not open again: what was listed stays for the next cycle.
    }
    sendOutbox(true);
    finishCycle();
}

void CheckCycle::Timer5Timer() {
    if (m_deletionsDone >= m_positionsToDelete.size()) {
        Timer5.stop();
        Timer6.start();
        return;
    }
    m_deletionPosition = m_positionsToDelete.at(m_deletionsDone);
    ++m_deletionsDone;
    emit deletionProgress(true, m_deletionPosition, m_deletionsDone,
                          static_cast<int>(m_positionsToDelete.size()));
    writeLine("at+cmgd=" + QByteArray::number(m_deletionPosition));
    if (m_deletionsDone >= m_positionsToDelete.size()) {
        Timer5.stop();
        Timer6.start();
    }
}

void CheckCycle::Timer6Timer() {
    Timer6.stop();
    togglePort();
    emit deletionProgress(false, m_deletionPosition, 0, 0);
    sendOutbox(true);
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
        reportError(QString::fromStdString(error.what()));
    }
}

void CheckCycle::finishCycle() {
    m_running = false;
    emit cycleFinished();
}

} // namespace tplus::gateway
