#include "postgres_server.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>

#include <unistd.h>

namespace tplus::test {

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin");

int freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

bool runAsPostgres(const QStringList& args, QString* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (geteuid() == 0)
        p.start(QStringLiteral("runuser"), QStringList{"-u", "postgres", "--"} + args);
    else
        p.start(args.first(), args.mid(1));
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

bool PostgresServer::installed() {
    return QFileInfo::exists(kBin + "/initdb");
}

PostgresServer::PostgresServer() : m_port(freePort()) {
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    m_data = m_dir.filePath("data");
    QString out;
    if (!runAsPostgres({kBin + "/initdb", "-D", m_data, "-A", "trust", "-U", "tplus"}, &out)) {
        m_error = "initdb: " + out;
        return;
    }
    const QString options =
        QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1").arg(m_port).arg(m_dir.path());
    if (!runAsPostgres({kBin + "/pg_ctl", "-D", m_data, "-o", options, "-l", m_dir.filePath("log"),
                        "-w", "start"},
                       &out))
        m_error = "pg_ctl start: " + out;
}

PostgresServer::~PostgresServer() {
    runAsPostgres({kBin + "/pg_ctl", "-D", m_data, "-m", "immediate", "stop"});
}

QString PostgresServer::aliasLine(const QString& alias) const {
    return QStringLiteral("%1=postgresql://tplus@127.0.0.1:%2/postgres").arg(alias).arg(m_port);
}

} // namespace tplus::test
