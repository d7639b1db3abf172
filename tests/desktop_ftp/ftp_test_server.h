#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tplus::test {

// Debian's pyftpdlib as an FTP server on 127.0.0.1 for one test: one user,
// a folder the test fills, every command written to its log. With tls, it
// requires explicit TLS with a self-signed certificate of its own.
class FtpTestServer {
public:
    explicit FtpTestServer(bool tls = false);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // False (with errorString()) when the server did not come up.
    bool start();
    // Ends the server at once, as a crash or a pulled cable would.
    void kill();
    // The same from any thread (a transfer's progress callback): SIGKILL.
    void crash();
    // Stops the server where it is: connections are still taken by the
    // system, but nothing answers them until thaw().
    void freeze();
    void thaw();
    QString errorString() const { return m_error; }

    int port() const { return m_port; }
    QString user() const { return QStringLiteral("patrol"); }
    QString password() const { return QStringLiteral("Kq7-vesper-2210"); }

    // A file in the served folder (sub-folders are made as needed).
    void addFile(const QString& name, const QByteArray& content);
    QString folder() const { return m_dir.filePath(QStringLiteral("served")); }
    // The server's certificate (with tls).
    QString certificatePath() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    // What the server wrote so far: its commands and replies.
    QString log();

private:
    bool makeCertificate();
    QStringList arguments() const;

    bool m_tls;
    QTemporaryDir m_dir;
    int m_port = 0;
    std::unique_ptr<QProcess> m_process;
    qint64 m_pid = 0;
    QByteArray m_log;
    QString m_error;
};

} // namespace tplus::test
