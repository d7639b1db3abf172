#include "pop3_test_server.h"

#include "loopback_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <QRegularExpression>

#include <algorithm>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tplus::test {

namespace {

bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Mail files are the mail user's, as dovecot runs the session as nobody.
void giveToNobody(const QString& path) {
    const passwd* user = getpwnam("nobody");
    const group* grp = getgrnam("nogroup");
    if (user && grp && ::chown(QFile::encodeName(path).constData(), user->pw_uid, grp->gr_gid) != 0)
        qWarning("cannot give %s to nobody", qPrintable(path));
}

} // namespace

QByteArray rawMail(const QByteArray& subject, const QByteArray& body,
                   const QByteArray& extraHeaders) {
    QByteArray raw = "From: Repeater <gprs@example.org>\r\nTo: ana@example.org\r\n"
                     "Date: Wed, 07 May 2008 08:40:12 +0200\r\nSubject: " +
                     subject + "\r\n" + extraHeaders;
    if (!raw.endsWith("\r\n"))
        raw += "\r\n";
    QByteArray crlfBody = body;
    crlfBody.replace("\r\n", "\n").replace("\n", "\r\n");
    return raw + "\r\n" + crlfBody;
}

Pop3TestServer::Pop3TestServer(bool tls) : m_tls(tls) {
    // dovecot's own processes must reach the files below.
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    QDir dir(m_dir.path());
    for (const char* sub : {"run", "state", "home"})
        dir.mkpath(QString::fromLatin1(sub));
    for (const char* sub : {"new", "cur", "tmp"})
        dir.mkpath(maildir() + QLatin1Char('/') + QString::fromLatin1(sub));
    for (QString p = maildir(); p != m_dir.path(); p = QFileInfo(p).path())
        giveToNobody(p);
    for (const char* sub : {"new", "cur", "tmp"})
        giveToNobody(maildir() + QLatin1Char('/') + QString::fromLatin1(sub));
    m_port = unusedPort();
}

Pop3TestServer::~Pop3TestServer() {
    stop();
}

QString Pop3TestServer::maildir() const {
    return path(QStringLiteral("home/ana/Maildir"));
}

QString Pop3TestServer::hostAndPort() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString Pop3TestServer::certificatePath() const {
    return path(QStringLiteral("cert.pem"));
}

int Pop3TestServer::unusedPort() {
    return unusedLoopbackPort();
}

bool Pop3TestServer::writeConfig() {
    if (m_tls && !QFile::exists(certificatePath())) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), path(QStringLiteral("key.pem")),
                       QStringLiteral("-out"), certificatePath(), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl: ") +
                      QString::fromLocal8Bit(openssl.readAllStandardError());
            return false;
        }
    }
    const QString d = m_dir.path();
    QByteArray config =
        QStringLiteral(
            "protocols = pop3\n"
            "listen = 127.0.0.1\n"
            "base_dir = %1/run\n"
            "state_dir = %1/state\n"
            "log_path = %1/dovecot.log\n"
            "disable_plaintext_auth = no\n"
            "auth_mechanisms = plain\n"
            "auth_failure_delay = 0\n"
            "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN %1/passwd\n}\n"
            "userdb {\n  driver = static\n  args = uid=nobody gid=nogroup home=%1/home/%u\n}\n"
            "mail_location = maildir:%1/home/%u/Maildir\n"
            "service pop3-login {\n"
            "  inet_listener pop3 {\n    address = 127.0.0.1\n    port = %2\n  }\n"
            "  inet_listener pop3s {\n    port = 0\n  }\n"
            "}\n")
            .arg(d)
            .arg(m_port)
            .toUtf8();
    if (m_tls)
        config += QStringLiteral("ssl = yes\nssl_cert = <%1/cert.pem\nssl_key = <%1/key.pem\n")
                      .arg(d)
                      .toUtf8();
    else
        config += "ssl = no\n";
    return writeFile(path(QStringLiteral("dovecot.conf")), config) &&
           writeFile(
               path(QStringLiteral("passwd")),
               (user() + QStringLiteral(":{PLAIN}") + password() + QLatin1Char('\n')).toUtf8());
}

bool Pop3TestServer::start() {
    stop();
    if (!writeConfig())
        return false;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(
        QStringLiteral("/usr/sbin/dovecot"),
        {QStringLiteral("-F"), QStringLiteral("-c"), path(QStringLiteral("dovecot.conf"))});
    if (!m_process->waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start dovecot: ") + m_process->errorString();
        m_process.reset();
        return false;
    }
    // Up when it greets.
    switch (waitForGreeting(*m_process, m_port, "+OK")) {
    case ServerGreeting::Answered:
        return true;
    case ServerGreeting::Ended:
        m_error = QStringLiteral("dovecot ended: ") + QString::fromLocal8Bit(m_process->readAll()) +
                  log();
        m_process.reset();
        return false;
    case ServerGreeting::Silent:
        break;
    }
    m_error = QStringLiteral("dovecot did not answer on port %1: %2").arg(m_port).arg(log());
    return false;
}

void Pop3TestServer::stop() {
    if (!m_process)
        return;
    m_process->terminate();
    if (!m_process->waitForFinished(10000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}

void Pop3TestServer::addMessage(const QByteArray& raw) {
    const QString name = QStringLiteral("%1.M%2P%3.test")
                             .arg(1700000000 + m_sequence)
                             .arg(m_sequence)
                             .arg(QCoreApplication::applicationPid());
    ++m_sequence;
    const QString file = maildir() + QStringLiteral("/new/") + name;
    writeFile(file, raw);
    giveToNobody(file);
}

QList<QByteArray> Pop3TestServer::messages() const {
    QList<QFileInfo> files;
    for (const char* sub : {"new", "cur"})
        files += QDir(maildir() + QLatin1Char('/') + QString::fromLatin1(sub))
                     .entryInfoList(QDir::Files);
    std::sort(files.begin(), files.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    QList<QByteArray> raw;
    for (const QFileInfo& info : files) {
        QFile file(info.filePath());
        if (file.open(QIODevice::ReadOnly))
            raw.append(file.readAll());
    }
    return raw;
}

QString Pop3TestServer::log() const {
    QFile file(path(QStringLiteral("dovecot.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

} // namespace tplus::test

namespace tplus::test {

void Pop3TestServer::breakSessions() {
    // The session processes of this server, as its log names them.
    static const QRegularExpression sessionPid(QStringLiteral("mpid=(\\d+)"));
    auto matches = sessionPid.globalMatch(log());
    while (matches.hasNext()) {
        const pid_t pid = matches.next().captured(1).toInt();
        if (pid > 1)
            ::kill(pid, SIGKILL);
    }
    QThread::msleep(200);
}

} // namespace tplus::test
