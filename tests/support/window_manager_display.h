#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <memory>

namespace tplus::test {

// A virtual X display (Xvfb) with a real window manager (openbox) on it,
// for tests of what the window manager does with the program's windows.
// ready() is false, with reason(), when either is not installed.
class WindowManagerDisplay {
public:
    WindowManagerDisplay() {
        for (const char* tool : {"Xvfb", "openbox", "xprop"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                m_reason = QStringLiteral("%1 is not installed (scripts/install-deps)")
                               .arg(QString::fromLatin1(tool));
                return;
            }
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1600x1200x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        if (!m_server.waitForReadyRead(10000)) {
            m_reason = QStringLiteral("Xvfb did not start");
            return;
        }
        m_display = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
        m_manager.setProcessEnvironment(environment());
        m_manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        // The manager is up once it names itself on the root window.
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QProcess probe;
            probe.setProcessEnvironment(environment());
            probe.start(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            probe.waitForFinished(3000);
            if (probe.readAllStandardOutput().contains("window id"))
                return;
            QThread::msleep(100);
        }
        m_reason = QStringLiteral("openbox did not start");
    }
    ~WindowManagerDisplay() {
        for (QProcess* process : {&m_manager, &m_server})
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished();
                }
            }
    }

    bool ready() const { return m_reason.isEmpty(); }
    QString reason() const { return m_reason; }
    // The environment of a program that runs on this display.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }

private:
    QProcess m_server;
    QProcess m_manager;
    QString m_display;
    QString m_reason;
};

} // namespace tplus::test
