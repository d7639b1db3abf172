#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tplus::test {

// Debian's dovecot as a POP3 server on 127.0.0.1 for one test: a passwd-file
// user with a maildir that the test fills, optionally offering STLS with a
// self-signed certificate of its own.
class Pop3TestServer {
public:
    explicit Pop3TestServer(bool tls = false);
    ~Pop3TestServer();
    Pop3TestServer(const Pop3TestServer&) = delete;
    Pop3TestServer& operator=(const Pop3TestServer&) = delete;

    // False (with errorString()) when dovecot did not come up.
    bool start();
    void stop();
    QString errorString() const { return m_error; }

    QString hostAndPort() const;
    QString user() const { return QStringLiteral("ana"); }
    QString password() const { return QStringLiteral("Pw-4471-kestrel"); }
    QString certificatePath() const;
    // A port on which nothing listens.
    static int unusedPort();

    // Puts a message (raw RFC 5322 text) into the mailbox.
    void addMessage(const QByteArray& raw);
    // The raw messages now in the mailbox, oldest first.
    QList<QByteArray> messages() const;
    QString log() const;
    // Ends the open POP3 sessions abruptly, as a broken line would.
    void breakSessions();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString maildir() const;
    bool writeConfig();

    bool m_tls;
    QTemporaryDir m_dir;
    int m_port = 0;
    int m_sequence = 0;
    std::unique_ptr<QProcess> m_process;
    QString m_error;
};

// A single-part message with this subject and body (CR LF line ends added).
QByteArray rawMail(const QByteArray& subject, const QByteArray& body,
                   const QByteArray& extraHeaders = {});

} // namespace tplus::test
