#include "mail_pop3_client.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <vmime/platforms/posix/posixHandler.hpp>
#include <vmime/security/cert/certificateException.hpp>
#include <vmime/security/cert/certificateNotTrustedException.hpp>
#include <vmime/security/cert/defaultCertificateVerifier.hpp>
#include <vmime/vmime.hpp>

#include <mutex>
#include <vector>

Q_LOGGING_CATEGORY(lcMail, "gateway.mail", QtWarningMsg)

namespace tplus::gateway {

namespace {

constexpr int kPop3Port = 110;

void initPlatform() {
    static std::once_flag once;
    std::call_once(once,
                   [] { vmime::platform::setHandler<vmime::platforms::posix::posixHandler>(); });
}

using CertificateList = std::vector<std::shared_ptr<vmime::security::cert::X509Certificate>>;

// Every certificate of a PEM file (a bundle holds many).
CertificateList readCertificates(const QString& path) {
    CertificateList certificates;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return certificates;
    const QByteArray data = file.readAll();
    static const QByteArray begin("-----BEGIN CERTIFICATE-----");
    static const QByteArray end("-----END CERTIFICATE-----");
    qsizetype from = 0;
    while ((from = data.indexOf(begin, from)) >= 0) {
        const qsizetype to = data.indexOf(end, from);
        if (to < 0)
            break;
        const QByteArray pem = data.mid(from, to + end.size() - from);
        auto certificate = vmime::security::cert::X509Certificate::import(
            reinterpret_cast<const vmime::byte_t*>(pem.constData()),
            static_cast<size_t>(pem.size()));
        if (certificate)
            certificates.push_back(certificate);
        from = to + end.size();
    }
    return certificates;
}

// Every wait on the server asks the exchange's limit; past it the library
// gives up the operation.
class LimitTimeout : public vmime::net::timeoutHandler {
public:
    explicit LimitTimeout(std::shared_ptr<MailExchangeLimit> limit) : m_limit(std::move(limit)) {}
    bool isTimeOut() override { return m_limit->expired(); }
    void resetTimeOut() override {}
    bool handleTimeOut() override { return false; }

private:
    std::shared_ptr<MailExchangeLimit> m_limit;
};

class LimitTimeoutFactory : public vmime::net::timeoutHandlerFactory {
public:
    explicit LimitTimeoutFactory(std::shared_ptr<MailExchangeLimit> limit)
        : m_limit(std::move(limit)) {}
    std::shared_ptr<vmime::net::timeoutHandler> create() override {
        return std::make_shared<LimitTimeout>(m_limit);
    }

private:
    std::shared_ptr<MailExchangeLimit> m_limit;
};

// The system's verification, or a server certificate whose SHA-256 the
// operator gave.
class PinningVerifier : public vmime::security::cert::certificateVerifier {
public:
    PinningVerifier(std::shared_ptr<vmime::security::cert::certificateVerifier> fallback,
                    QByteArray pinnedSha256)
        : m_fallback(std::move(fallback)), m_pinned(std::move(pinnedSha256)) {}

    void verify(std::shared_ptr<vmime::security::cert::certificateChain> chain,
                const vmime::string& hostname) override {
        if (!m_pinned.isEmpty() && chain && chain->getCount() > 0) {
            const vmime::byteArray der = chain->getAt(0)->getEncoded();
            const QByteArray bytes(reinterpret_cast<const char*>(der.data()),
                                   static_cast<qsizetype>(der.size()));
            if (QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() == m_pinned)
                return;
        }
        m_fallback->verify(chain, hostname);
    }

private:
    std::shared_ptr<vmime::security::cert::certificateVerifier> m_fallback;
    QByteArray m_pinned;
};

MailError::Reason reasonOf(const std::exception& error, const MailExchangeLimit* limit) {
    using Reason = MailError::Reason;
    if (dynamic_cast<const vmime::security::cert::certificateException*>(&error))
        return Reason::CertificateNotTrusted;
    if (dynamic_cast<const vmime::exceptions::authentication_error*>(&error) ||
        dynamic_cast<const vmime::exceptions::authentication_exception*>(&error))
        return Reason::LoginRefused;
    if (dynamic_cast<const vmime::exceptions::operation_timed_out*>(&error))
        return limit && limit->ended() ? Reason::Ended : Reason::NoAnswerInTime;
    if (dynamic_cast<const vmime::exceptions::connection_error*>(&error) ||
        dynamic_cast<const vmime::exceptions::socket_exception*>(&error) ||
        dynamic_cast<const vmime::exceptions::connection_greeting_error*>(&error))
        return Reason::ServerUnreachable;
    return Reason::Other;
}

} // namespace

struct MailPop3Client::Session {
    std::shared_ptr<vmime::net::session> session;
    std::shared_ptr<vmime::net::store> store;
    std::shared_ptr<vmime::net::folder> folder;
    std::vector<std::shared_ptr<vmime::net::message>> messages;
    QString password;

    // The library's text with the password blanked, should it ever echo it.
    QString describe(const std::exception& error) const {
        QString text = QString::fromLocal8Bit(error.what());
        if (!password.isEmpty())
            text.replace(password, QStringLiteral("***"));
        return text;
    }
};

QString MailError::reasonText() const {
    switch (m_reason) {
    case Reason::CertificateNotTrusted:
        return QStringLiteral("certificate not trusted");
    case Reason::LoginRefused:
        return QStringLiteral("login refused");
    case Reason::ServerUnreachable:
        return QStringLiteral("server unreachable");
    case Reason::NoAnswerInTime:
        return QStringLiteral("no answer in time");
    case Reason::Ended:
        return QStringLiteral("ended with the program");
    case Reason::Other:
        break;
    }
    return QStringLiteral("exchange failed");
}

MailPop3Client::MailPop3Client(MailTlsOptions tls, std::shared_ptr<MailExchangeLimit> limit)
    : m_tls(std::move(tls)), m_limit(std::move(limit)) {
    initPlatform();
}

MailPop3Client::~MailPop3Client() {
    abandon();
}

void MailPop3Client::splitHostAndPort(const QString& hostAndPort, QString& host, int& port) {
    static const QRegularExpression withPort(QStringLiteral("^(.*):(\\d{1,5})$"));
    const auto match = withPort.match(hostAndPort);
    if (match.hasMatch() && !match.captured(1).contains(QLatin1Char(':'))) {
        host = match.captured(1);
        port = match.captured(2).toInt();
    } else {
        host = hostAndPort;
        port = kPop3Port;
    }
}

void MailPop3Client::open(const QString& hostAndPort, const QString& user,
                          const QString& password) {
    abandon();
    QString host;
    int port = kPop3Port;
    splitHostAndPort(hostAndPort, host, port);
    auto session = std::make_unique<Session>();
    session->password = password;
    try {
        session->session = vmime::net::session::create();
        vmime::propertySet& properties = session->session->getProperties();
        properties["store.pop3.options.sasl"] = false;
        properties["store.pop3.options.apop"] = false;
        properties["store.pop3.connection.tls"] = true;
        properties["store.pop3.connection.tls.required"] = false;
        properties["store.pop3.auth.username"] = user.toStdString();
        properties["store.pop3.auth.password"] = password.toStdString();

        const vmime::utility::url url("pop3", host.toStdString(), port);
        session->store = session->session->getStore(url);
        if (m_limit)
            session->store->setTimeoutHandlerFactory(
                std::make_shared<LimitTimeoutFactory>(m_limit));

        auto verifier = std::make_shared<vmime::security::cert::defaultCertificateVerifier>();
        CertificateList authorities = readCertificates(m_tls.authorityBundle);
        CertificateList trusted;
        for (const QString& file : m_tls.trustedCertificateFiles) {
            const CertificateList some = readCertificates(file);
            trusted.insert(trusted.end(), some.begin(), some.end());
        }
        for (const QString& file : m_tls.authorityFiles) {
            const CertificateList some = readCertificates(file);
            authorities.insert(authorities.end(), some.begin(), some.end());
            trusted.insert(trusted.end(), some.begin(), some.end());
        }
        verifier->setX509RootCAs(authorities);
        verifier->setX509TrustedCerts(trusted);
        session->store->setCertificateVerifier(
            std::make_shared<PinningVerifier>(verifier, m_tls.pinnedSha256));

        session->store->connect();
        session->folder = session->store->getDefaultFolder();
        session->folder->open(vmime::net::folder::MODE_READ_WRITE);
        const size_t count = session->folder->getMessageCount();
        if (count > 0) {
            session->messages =
                session->folder->getMessages(vmime::net::messageSet::byNumber(1, count));
            session->folder->fetchMessages(session->messages, vmime::net::fetchAttributes::UID);
        }
    } catch (const std::exception& error) {
        const QString text =
            QStringLiteral("POP3 %1:%2: %3").arg(host).arg(port).arg(session->describe(error));
        m_session = std::move(session);
        abandon();
        throw MailError(text, reasonOf(error, m_limit.get()));
    }
    qCDebug(lcMail) << "connected to" << host << port << "as" << user;
    m_session = std::move(session);
}

bool MailPop3Client::isOpen() const {
    return m_session != nullptr;
}

int MailPop3Client::count() const {
    return m_session ? static_cast<int>(m_session->messages.size()) : 0;
}

QString MailPop3Client::uniqueId(int number) const {
    if (!m_session || number < 1 || number > count())
        return {};
    return QString::fromStdString(m_session->messages[number - 1]->getUID());
}

std::optional<MailMessage> MailPop3Client::retrieve(int number) {
    if (!m_session)
        throw MailError(QStringLiteral("POP3: no exchange open"));
    if (number < 1 || number > count())
        return std::nullopt;
    try {
        std::string raw;
        vmime::utility::outputStreamStringAdapter out(raw);
        m_session->messages[number - 1]->extract(out);
        return decodeMailMessage(raw);
    } catch (const vmime::exceptions::command_error& error) {
        // The server answered -ERR for this message: skip it.
        qCWarning(lcMail).noquote()
            << "message" << number << "not delivered:" << m_session->describe(error);
        return std::nullopt;
    } catch (const std::exception& error) {
        throw MailError(
            QStringLiteral("POP3 RETR %1: %2").arg(number).arg(m_session->describe(error)),
            reasonOf(error, m_limit.get()));
    }
}

void MailPop3Client::markDeleted(int number) {
    if (!m_session)
        throw MailError(QStringLiteral("POP3: no exchange open"));
    try {
        m_session->folder->deleteMessages(vmime::net::messageSet::byNumber(number));
    } catch (const std::exception& error) {
        throw MailError(
            QStringLiteral("POP3 DELE %1: %2").arg(number).arg(m_session->describe(error)),
            reasonOf(error, m_limit.get()));
    }
}

void MailPop3Client::quit() {
    if (!m_session)
        throw MailError(QStringLiteral("POP3: no exchange open"));
    std::unique_ptr<Session> session = std::move(m_session);
    try {
        session->folder->close(true);
        session->store->disconnect();
    } catch (const std::exception& error) {
        throw MailError(QStringLiteral("POP3 QUIT: %1").arg(session->describe(error)),
                        reasonOf(error, m_limit.get()));
    }
}

void MailPop3Client::abandon() {
    if (!m_session)
        return;
    std::unique_ptr<Session> session = std::move(m_session);
    // RSET before the connection ends, so that no mark takes effect.
    try {
        if (session->folder && session->folder->isOpen())
            session->folder->close(false);
    } catch (const std::exception&) {
    }
    try {
        if (session->store && session->store->isConnected())
            session->store->disconnect();
    } catch (const std::exception&) {
    }
}

} // namespace tplus::gateway
