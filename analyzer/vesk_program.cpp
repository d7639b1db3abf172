#include "vesk_program.h"

#include "alert_dispatch.h"
#include "error_hub.h"
#include "io_error.h"
#include "pause.h"
#include "problem_sink.h"
#include "program_directory.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QLoggingCategory>

#include <algorithm>
#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcPass)

namespace tplus::analyzer {

namespace {

// QLockFile tells only that it failed: creating the file once more tells why.
QString whyNotCreatable(const QString& path) {
    QFile probe(path);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return probe.errorString();
    probe.remove();
    return QStringLiteral("unknown error");
}

} // namespace

int VeskProgram::passDelayFromEnvironment() {
    bool ok = false;
    const int delay = qEnvironmentVariableIntValue(kPassDelayVariable, &ok);
    return ok && delay >= 0 ? delay : scaledPause(kPassDelay);
}

VeskProgram::VeskProgram(QObject* parent) : QObject(parent) {
    m_passTimer.setObjectName(QStringLiteral("Timer1"));
    m_passTimer.setInterval(passDelayFromEnvironment());
    connect(&m_passTimer, &QTimer::timeout, this, &VeskProgram::runPass);
}

VeskProgram::~VeskProgram() = default;

void VeskProgram::readSettings() {
    refreshMessageList();
    try {
        m_settings = readAnalyzerSettings(programPath(QString::fromLatin1(kSettingsFileName)));
        for (const QString& line : m_settings.problems)
            reportProblem(lcPass(), line);
    } catch (const IoError& error) {
        m_settings = AnalyzerSettings{};
        reportError(lcPass(), error.text());
    }
}

void VeskProgram::start() {
    m_passTimer.start();
}

AnalysisStep& VeskProgram::step() {
    if (!m_connection) {
        m_connection = db::Connection::openFor(QString::fromLatin1(db::kFixedAlias),
                                               db::Connection::Work::Writing);
        m_step = std::make_unique<AnalysisStep>(*m_connection);
        m_step->setPhoneNumber(m_pendingPhone);
    }
    return *m_step;
}

QString VeskProgram::phoneNumber() const {
    return m_step ? m_step->phoneNumber() : m_pendingPhone;
}

void VeskProgram::setPhoneNumber(const QString& phoneNumber) {
    m_pendingPhone = phoneNumber;
    if (m_step)
        m_step->setPhoneNumber(phoneNumber);
}

void VeskProgram::setCodeField(const QString& text) {
    if (text == m_codeField)
        return;
    m_codeField = text;
    emit codeFieldChanged(text);
}

void VeskProgram::setResultMemo(const QStringList& lines) {
    m_resultMemo = lines;
    emit resultMemoChanged(lines);
}

void VeskProgram::setExportMemo(const QStringList& lines) {
    m_exportMemo = lines;
    emit exportMemoChanged(lines);
}

void VeskProgram::setMessageList(const QStringList& names) {
    m_messageList = names;
    emit messageListChanged(names);
}

void VeskProgram::insertMessage(const QString& name) {
    const auto at = std::upper_bound(m_messageList.begin(), m_messageList.end(), name);
    const int row = static_cast<int>(at - m_messageList.begin());
    m_messageList.insert(row, name);
    emit messageInserted(row, name);
}

void VeskProgram::removeMessage(const QString& name) {
    const auto at = std::lower_bound(m_messageList.begin(), m_messageList.end(), name);
    if (at == m_messageList.end() || *at != name)
        return;
    const int row = static_cast<int>(at - m_messageList.begin());
    m_messageList.removeAt(row);
    emit messageRemoved(row);
}

void VeskProgram::refreshMessageList() {
    setMessageList(messageFileNames());
}

bool VeskProgram::prepareAlerts(const AlertSettings& alerts) {
    AnalysisStep& analysis = step();
    const bool on = alertsRecorded(*m_connection, alerts);
    analysis.setAlertRecipients(on ? std::optional(alerts.recipients()) : std::nullopt);
    return on;
}

void VeskProgram::analyseCodeField() {
    AnalysisStep& analysis = step();
    // A leak analysed by hand alerts too, at this run's pass.
    prepareAlerts(readAlertSettings(m_alertProblems));
    setResultMemo({});
    try {
        analysis.analyse(m_codeField);
    } catch (...) {
        setResultMemo(analysis.resultMemo());
        throw;
    }
    setResultMemo(analysis.resultMemo());
}

void VeskProgram::runPass() {
    // One pass per life; an error box shown meanwhile must not start another.
    m_passTimer.stop();
    m_lastPass = PassSummary{};
    // A second analyzer on the same directory would analyse the same files twice.
    const QString lockPath = programPath(QString::fromLatin1(kLockFileName));
    QLockFile lock(lockPath);
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        // Another analyzer doing the work is no failure; a folder refusing the lock is.
        m_failed = lock.error() != QLockFile::LockFailedError;
        reportProblem(
            lcPass(),
            !m_failed ? QStringLiteral("Another vesk is analysing the message files of "
                                       "\"%1\"; this one ends without a pass")
                            .arg(QDir::toNativeSeparators(programDirectory()))
                      : QStringLiteral("Cannot create the lock file \"%1\": %2; vesk ends "
                                       "without a pass")
                            .arg(QDir::toNativeSeparators(lockPath), whyNotCreatable(lockPath)));
        m_ended = true;
        emit finished();
        return;
    }
    const AlertSettings alerts = readAlertSettings(m_alertProblems);
    bool alertsOn = false;
    try {
        AnalysisStep& analysis = step();
        alertsOn = prepareAlerts(alerts);
        AnalyzerPass pass(*m_connection, analysis, m_settings);
        PassObserver observer;
        observer.codeField = [this](const QString& text) { setCodeField(text); };
        observer.messageList = [this](const QStringList& names) { setMessageList(names); };
        observer.messageArrived = [this](const QString& name) { insertMessage(name); };
        observer.messageGone = [this](const QString& name) { removeMessage(name); };
        observer.resultMemo = [this](const QStringList& lines) { setResultMemo(lines); };
        observer.exportMemo = [this](const QStringList& lines) { setExportMemo(lines); };
        pass.setObserver(std::move(observer));
        m_lastPass = pass.run();
        qCInfo(lcPass).noquote() << passSummaryLine(m_lastPass);
        if (!m_lastPass.stoppedBy.isEmpty()) {
            m_failed = true;
            reportError(lcPass(), m_lastPass.stoppedBy);
        }
    } catch (const std::exception& error) {
        m_failed = true;
        reportError(lcPass(), QStringLiteral("The analyzer pass stopped: %1")
                                  .arg(QString::fromStdString(error.what())));
    }
    // After the commits, whatever became of the exports: what this pass (or
    // an earlier one) raised goes out.
    try {
        if (alertsOn)
            dispatchLeakAlerts(*m_connection, alerts);
    } catch (const std::exception& error) {
        m_failed = true;
        reportError(lcPass(), QStringLiteral("Leak alerts not sent, kept for the next pass: %1")
                                  .arg(QString::fromStdString(error.what())));
    }
    m_ended = true;
    emit finished();
}

} // namespace tplus::analyzer
