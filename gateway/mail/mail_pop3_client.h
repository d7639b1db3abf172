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
        TlsRefused, // the server does not do STLS, and the login needs it
        Ended,      // the program is ending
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
    // The most bytes one answer of the server may take (the library holds a
    // whole answer line or listing); past it the line is cut.
    void allowAnswersOf(qint64 bytes) { m_longestAnswer = bytes; }
    qint64 longestAnswer() const { return m_longestAnswer; }

private:
    std::atomic<qint64> m_longestAnswer{8 * 1024 * 1024};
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
    // A login without TLS where the server refuses STLS; off, such a server
    // is left before the user name is sent.
    bool plainLogin = false;
};

// A POP3 exchange on VMime: STLS (or POP3S on port 995) before the user name
// and password login, retrieval with MIME decoding, deletion marks and QUIT.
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
    // The size the server listed for message number, in bytes.
    qint64 listedSize(int number) const;
    // The message, or nothing when the server does not deliver it. Throws
    // MailRefusal when the server sends more than mostBytes or the message
    // is beyond the parser's bound; the exchange is then closed, as the
    // rest of the message is still on the line.
    std::optional<MailMessage> retrieve(int number, qint64 mostBytes);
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
