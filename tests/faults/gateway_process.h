#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <csignal>

namespace tplus::test {

// The real pellinor of the build, started by a kill test and ended by it.
class GatewayProcess {
public:
    ~GatewayProcess() { stop(); }

    // Started with these variables over the test's environment (the
    // analyzer at once), and its check forced once it runs.
    void startAndForceCheck(const QProcessEnvironment& extra = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VESK_PASS_DELAY_MS", "0");
        env.remove("TPLUS_FAULT_POINT");
        env.insert(extra);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(TPLUS_BIN_DIR "/pellinor"), {});
        ASSERT_TRUE(m_process.waitForStarted(10000));
        // The signal handler is in place once the program runs its loop.
        ASSERT_FALSE(m_process.waitForFinished(1500)) << m_process.readAll().toStdString();
        signal(SIGUSR1);
    }
    // True once it has ended (killed at its fault point, say).
    bool ended(int timeoutMs) {
        const bool over =
            m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
        if (over)
            m_log += QString::fromLocal8Bit(m_process.readAll());
        return over;
    }
    void kill() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        signal(SIGKILL);
        m_process.waitForFinished(10000);
        m_log += QString::fromLocal8Bit(m_process.readAll());
    }
    void stop() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        signal(SIGTERM);
        if (!m_process.waitForFinished(15000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        m_log += QString::fromLocal8Bit(m_process.readAll());
    }
    // What it wrote to its output so far.
    const QString& log() const { return m_log; }

private:
    void signal(int number) { ::kill(static_cast<pid_t>(m_process.processId()), number); }

    QProcess m_process;
    QString m_log;
};

} // namespace tplus::test
