#pragma once

#include "error.h"
#include "mail_message.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace tplus::gateway {

// A failure of the mailbox exchange (connection, login, a refused command, a
// broken line). Its text never holds the password.
class MailError : public Error {
public:
    enum class Reason {
        CertificateNotTrusted,
        LoginRefused,
        ServerUnreachable,
        NoAnswerInTime,
        Ended, // the program is ending
        Other,
    };
    explicit MailError(const QString& text, Reason reason = Reason::Other)
        : Error(text), m_reason(reason) {}
    Reason reason() const { return m_reason; }
    // "certificate not trusted", "login refused", "server unreachable", ...
    QString reasonText() const;

private:
    Reason m_reason;
};

// Bounds a mail exchange: every wait on the server ends once the deadline
// has passed or the exchange is ended from another thread.
class MailExchangeLimit {
public:
    void startAllowing(std::chrono::milliseconds time) {
        m_deadline = std::chrono::steady_clock::now() + time;
    }
    void end() { m_ended = true; }
    bool ended() const { return m_ended; }
    bool expired() const { return m_ended || std::chrono::steady_clock::now() >= m_deadline; }
    std::chrono::steady_clock::time_point deadline() const { return m_deadline; }

private:
    std::atomic<bool> m_ended{false};
    std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
};

struct MailTlsOptions {
    // Certificates trusted as they are (a server's own certificate), in
    // addition to the authorities of the system trust store.
    QStringList trustedCertificateFiles;
    QString authorityBundle = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
    // PEM files whose certificates are trusted both as authorities and as
    // the server's own (the operator's "certificate" setting).
    QStringList authorityFiles;
    // SHA-256 (lower-case hex) of a server certificate trusted as it is.
    QByteArray pinnedSha256;
};

// A POP3 exchange on VMime: user name and password login, STLS when the
// server offers it, retrieval with MIME decoding, deletion marks and QUIT.
class MailPop3Client {
public:
    explicit MailPop3Client(MailTlsOptions tls = {},
                            std::shared_ptr<MailExchangeLimit> limit = nullptr);
    ~MailPop3Client(); // abandons an exchange still open
    MailPop3Client(const MailPop3Client&) = delete;
    MailPop3Client& operator=(const MailPop3Client&) = delete;

    // "host" (port 110) or "host:port". Connects, logs in and counts.
    void open(const QString& hostAndPort, const QString& user, const QString& password);
    bool isOpen() const;
    int count() const;
    // The server's unique id of message number (1-based); empty when the
    // server keeps none.
    QString uniqueId(int number) const;
    // The message, or nothing when the server does not deliver it.
    std::optional<MailMessage> retrieve(int number);
    void markDeleted(int number);
    // Ends the exchange; the marked messages are then deleted by the server.
    void quit();
    // Drops the exchange without committing any deletion.
    void abandon();

    static void splitHostAndPort(const QString& hostAndPort, QString& host, int& port);

private:
    struct Session;
    std::unique_ptr<Session> m_session;
    MailTlsOptions m_tls;
    std::shared_ptr<MailExchangeLimit> m_limit;
};

} // namespace tplus::gateway
