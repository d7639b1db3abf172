#include "ftp_test_server.h"

#include "loopback_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <stdexcept>

namespace tplus::test {

FtpTestServer::FtpTestServer(bool tls) : m_tls(tls) {
    QDir().mkpath(folder());
    m_port = unusedLoopbackPort();
}

FtpTestServer::~FtpTestServer() {
    kill();
}

bool FtpTestServer::makeCertificate() {
    if (QFile::exists(certificatePath()))
        return true;
    const QString key = m_dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   key, QStringLiteral("-out"), certificatePath(), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl: ") + QString::fromLocal8Bit(openssl.readAll());
        return false;
    }
    // The server reads its certificate and key from one file.
    QFile keyFile(key);
    QFile both(m_dir.filePath(QStringLiteral("server.pem")));
    QFile cert(certificatePath());
    if (!keyFile.open(QIODevice::ReadOnly) || !cert.open(QIODevice::ReadOnly) ||
        !both.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write server.pem");
        return false;
    }
    both.write(cert.readAll() + keyFile.readAll());
    return true;
}

QStringList FtpTestServer::arguments() const {
    if (m_tls)
        return {QStringLiteral(TPLUS_FTP_TLS_SERVER),
                QString::number(m_port),
                user(),
                password(),
                folder(),
                m_dir.filePath(QStringLiteral("server.pem"))};
    return {QStringLiteral("-m"),
            QStringLiteral("pyftpdlib"),
            QStringLiteral("-D"),
            QStringLiteral("-i"),
            QStringLiteral("127.0.0.1"),
            QStringLiteral("-p"),
            QString::number(m_port),
            QStringLiteral("-u"),
            user(),
            QStringLiteral("-P"),
            password(),
            QStringLiteral("-d"),
            folder()};
}

bool FtpTestServer::start() {
    kill();
    if (m_tls && !makeCertificate())
        return false;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Debian's interpreter, whatever else is first on PATH.
    m_process->start(QStringLiteral("/usr/bin/python3"), arguments());
    if (!m_process->waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start pyftpdlib: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    m_pid = m_process->processId();
    // Up when it greets.
    switch (waitForGreeting(*m_process, m_port, "220")) {
    case ServerGreeting::Answered:
        return true;
    case ServerGreeting::Ended:
        m_error = QStringLiteral("pyftpdlib ended: ") + log();
        m_process.reset();
        return false;
    case ServerGreeting::Silent:
        break;
    }
    m_error = QStringLiteral("pyftpdlib did not answer on port %1: %2").arg(m_port).arg(log());
    return false;
}

void FtpTestServer::kill() {
    if (!m_process)
        return;
    m_process->kill();
    m_process->waitForFinished(5000);
    m_log += m_process->readAll();
    m_process.reset();
}

void FtpTestServer::crash() {
    if (m_pid > 0)
        ::kill(static_cast<pid_t>(m_pid), SIGKILL);
}

void FtpTestServer::freeze() {
    if (m_pid > 0)
        ::kill(static_cast<pid_t>(m_pid), SIGSTOP);
}

void FtpTestServer::thaw() {
    if (m_pid > 0)
        ::kill(static_cast<pid_t>(m_pid), SIGCONT);
}

void FtpTestServer::addFile(const QString& name, const QByteArray& content) {
    const QString path = QDir(folder()).filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QString FtpTestServer::log() {
    if (m_process)
        m_log += m_process->readAll();
    return QString::fromLocal8Bit(m_log);
}

} // namespace tplus::test
