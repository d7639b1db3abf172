#pragma once

#include "loopback_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace tplus::test {

struct SmtpServerOptions {
    QString user;
    QString password;
    QString certificate; // with key: STARTTLS required
    QString key;
    double rcptDelaySeconds = 0;
};

// Debian's aiosmtpd on 127.0.0.1, started by the test: every message it
// took, as it came.
class SmtpTestServer {
public:
    using Options = SmtpServerOptions;
    SmtpTestServer() : SmtpTestServer(Options(), 0) {}
    SmtpTestServer(Options options, int port)
        : m_options(std::move(options)), m_port(port ? port : unusedLoopbackPort()) {}
    ~SmtpTestServer() { stop(); }

    // Empty when it answers; otherwise why not.
    QString start() {
        QStringList args{QStringLiteral(TPLUS_TEST_SUPPORT_DIR "/smtp_test_server.py"),
                         QString::number(m_port), m_folder.path()};
        if (!m_options.user.isEmpty())
            args << "--user" << m_options.user << "--password" << m_options.password;
        if (!m_options.certificate.isEmpty())
            args << "--tls" << m_options.certificate << m_options.key;
        if (m_options.rcptDelaySeconds > 0)
            args << "--rcpt-delay" << QString::number(m_options.rcptDelaySeconds);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_process.waitForStarted(10000))
            return QStringLiteral("python3 did not start: ") + m_process.errorString();
        if (waitForGreeting(m_process, m_port, "220") != ServerGreeting::Answered)
            return QStringLiteral(
                "the SMTP server did not answer (is python3-aiosmtpd installed?)");
        return {};
    }
    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    int port() const { return m_port; }

    // The messages taken so far, in order.
    QStringList messages() const {
        QStringList texts;
        for (int n = 1;; ++n) {
            QFile f(QDir(m_folder.path()).filePath(QStringLiteral("%1.eml").arg(n)));
            if (!f.open(QIODevice::ReadOnly))
                return texts;
            texts << QString::fromUtf8(f.readAll());
        }
    }
    // "sender\nrecipient,recipient" of message n (1-based).
    QString envelope(int n) const {
        QFile f(QDir(m_folder.path()).filePath(QStringLiteral("%1.rcpt").arg(n)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
    }

private:
    Options m_options;
    int m_port;
    QTemporaryDir m_folder;
    QProcess m_process;
};

} // namespace tplus::test
