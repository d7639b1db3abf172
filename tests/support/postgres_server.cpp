#include "postgres_server.h"

#include "loopback_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace tplus::test {

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin");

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

// The server runs as postgres: its folders must be open to it.
void openToEveryone(const QString& path) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

// As root the server runs as postgres, which cannot pass a folder such as
// /root where a checkout often lives; the server then lives in a folder of
// the temporary directory named after the one asked for, so a later stop
// finds it.
QString serverFolderFor(const QString& runDir) {
    const QString path = QDir(runDir).absolutePath();
    if (geteuid() != 0)
        return path;
    bool reachable = true;
    for (QDir dir = QFileInfo(path).dir(); reachable; dir.cdUp()) {
        reachable = QFileInfo(dir.path()).permission(QFile::ExeOther);
        if (dir.isRoot())
            break;
    }
    if (reachable)
        return path;
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1);
    return QDir::tempPath() + QStringLiteral("/tplus-postgres-") +
           QString::fromLatin1(hash.toHex().left(12));
}

bool writeText(const QString& path, const QByteArray& text, QIODevice::OpenMode mode) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | mode) && file.write(text) == text.size();
}

} // namespace

bool PostgresServer::installed() {
    return QFileInfo::exists(kBin + "/initdb");
}

PostgresServer::PostgresServer() : m_temporary(std::make_unique<QTemporaryDir>()) {
    make(m_temporary->path(), false);
}

PostgresServer::PostgresServer(const QString& runDir, bool durable) {
    if (runDir.isEmpty()) {
        m_temporary = std::make_unique<QTemporaryDir>();
        make(m_temporary->path(), durable);
    } else {
        make(runDir, durable);
    }
}

void PostgresServer::make(const QString& runDir, bool durable) {
    m_runDir = serverFolderFor(runDir);
    if (!installed()) {
        m_error = QStringLiteral("PostgreSQL 15 is not installed in %1 (scripts/install-deps "
                                 "installs postgresql-15)")
                      .arg(kBin);
        return;
    }
    QDir().mkpath(m_runDir);
    openToEveryone(m_runDir);
    m_data = m_runDir + QStringLiteral("/data");
    QString out;
    if (!runAsPostgres({kBin + "/initdb", "-D", m_data, "-A", "trust", "-U", "tplus", "-E", "UTF8",
                        "--locale=C.UTF-8"},
                       &out)) {
        m_error = "initdb: " + out;
        return;
    }
    // The password role first: its lines win over the trust lines below.
    const QByteArray hba = QByteArray("local all ") + kSecretRole + " scram-sha-256\nhost all " +
                           kSecretRole +
                           " 127.0.0.1/32 scram-sha-256\nlocal all all trust\n"
                           "host all all 127.0.0.1/32 trust\n";
    if (!writeText(m_data + "/pg_hba.conf", hba, QIODevice::Truncate)) {
        m_error = "cannot write " + m_data + "/pg_hba.conf";
        return;
    }
    // Test databases come and go by the hundred, and the machine does not
    // crash under them: no flush to disk. A commit still survives a stopped
    // server (synchronous_commit stays on), which the restart tests rely on.
    const QByteArray conf = durable
                                ? QByteArray("max_connections = 300\n")
                                : "fsync = off\nfull_page_writes = off\nmax_connections = 300\n";
    if (!writeText(m_data + "/postgresql.conf", conf, QIODevice::Append)) {
        m_error = "cannot write " + m_data + "/postgresql.conf";
        return;
    }
    m_port = unusedLoopbackPort();
    m_error = start();
    if (!m_error.isEmpty())
        return;
    const QString role = QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'")
                             .arg(QLatin1String(kSecretRole), QLatin1String(kSecretPassword));
    if (!runAsPostgres({kBin + "/psql", "-h", m_runDir, "-p", QString::number(m_port), "-U",
                        "tplus", "-d", "postgres", "-v", "ON_ERROR_STOP=1", "-c", role, "-c",
                        QStringLiteral("GRANT CREATE ON DATABASE postgres TO %1")
                            .arg(QLatin1String(kSecretRole))},
                       &out))
        m_error = "psql: " + out;
}

QString PostgresServer::start() {
    const QString options =
        QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1").arg(m_port).arg(m_runDir);
    QString out;
    if (!runAsPostgres(
            {kBin + "/pg_ctl", "-D", m_data, "-o", options, "-l", m_runDir + "/log", "-w", "start"},
            &out))
        return "pg_ctl start: " + out;
    m_running = true;
    return QString();
}

QString PostgresServer::stop() {
    QString out;
    if (!runAsPostgres({kBin + "/pg_ctl", "-D", m_data, "-m", "immediate", "-w", "stop"}, &out))
        return "pg_ctl stop: " + out;
    m_running = false;
    return QString();
}

PostgresServer::~PostgresServer() {
    if (m_running && !m_detached)
        stop();
}

QString PostgresServer::aliasLine(const QString& alias, const QString& database) const {
    return QStringLiteral("%1=postgresql://tplus@127.0.0.1:%2/%3")
        .arg(alias)
        .arg(m_port)
        .arg(database);
}

void stopPostgresIn(const QString& runDir) {
    const QString folder = serverFolderFor(runDir);
    const QString data = folder + QStringLiteral("/data");
    if (QFileInfo::exists(data + "/postmaster.pid"))
        runAsPostgres({kBin + "/pg_ctl", "-D", data, "-m", "immediate", "-w", "stop"});
    if (folder != QDir(runDir).absolutePath())
        QDir(folder).removeRecursively();
}

} // namespace tplus::test
