#include "alert_mailer.h"

#include <QFile>

#include <vmime/platforms/posix/posixHandler.hpp>
#include <vmime/vmime.hpp>

#include <chrono>
#include <mutex>

namespace tplus::analyzer {

namespace {

using Clock = std::chrono::steady_clock;
using CertificateList = std::vector<std::shared_ptr<vmime::security::cert::X509Certificate>>;

void initPlatform() {
    static std::once_flag once;
    std::call_once(once,
                   [] { vmime::platform::setHandler<vmime::platforms::posix::posixHandler>(); });
}

// Every certificate of a PEM file.
CertificateList certificatesIn(const QString& path) {
    CertificateList certificates;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return certificates;
    const QByteArray data = file.readAll();
    const QByteArray end("-----END CERTIFICATE-----");
    for (qsizetype from = data.indexOf("-----BEGIN CERTIFICATE-----"); from >= 0;
         from = data.indexOf("-----BEGIN CERTIFICATE-----", from)) {
        const qsizetype to = data.indexOf(end, from);
        if (to < 0)
            break;
        const QByteArray pem = data.mid(from, to + end.size() - from);
        if (auto c = vmime::security::cert::X509Certificate::import(
                reinterpret_cast<const vmime::byte_t*>(pem.constData()),
                static_cast<size_t>(pem.size())))
            certificates.push_back(c);
        from = to + end.size();
    }
    return certificates;
}

// The whole exchange has one deadline.
class DeadlineTimeout : public vmime::net::timeoutHandler {
public:
    explicit DeadlineTimeout(Clock::time_point deadline) : m_deadline(deadline) {}
    bool isTimeOut() override { return Clock::now() >= m_deadline; }
    void resetTimeOut() override {}
    bool handleTimeOut() override { return false; }

private:
    Clock::time_point m_deadline;
};

class DeadlineTimeoutFactory : public vmime::net::timeoutHandlerFactory {
public:
    explicit DeadlineTimeoutFactory(Clock::time_point deadline) : m_deadline(deadline) {}
    std::shared_ptr<vmime::net::timeoutHandler> create() override {
        return std::make_shared<DeadlineTimeout>(m_deadline);
    }

private:
    Clock::time_point m_deadline;
};

QString reasonOf(const std::exception& error) {
    if (dynamic_cast<const vmime::security::cert::certificateException*>(&error))
        return QStringLiteral("certificate not trusted");
    if (dynamic_cast<const vmime::exceptions::authentication_error*>(&error))
        return QStringLiteral("login refused");
    if (dynamic_cast<const vmime::exceptions::operation_timed_out*>(&error))
        return QStringLiteral("no answer in time");
    if (dynamic_cast<const vmime::exceptions::connection_error*>(&error) ||
        dynamic_cast<const vmime::exceptions::socket_exception*>(&error) ||
        dynamic_cast<const vmime::exceptions::connection_greeting_error*>(&error))
        return QStringLiteral("server unreachable");
    return QStringLiteral("refused");
}

} // namespace

SmtpAlertMailer::SmtpAlertMailer(AlertSettings settings) : m_settings(std::move(settings)) {}

void SmtpAlertMailer::send(const AlertMail& mail) {
    initPlatform();
    const QString server =
        QStringLiteral("%1:%2").arg(m_settings.smtpHost).arg(m_settings.smtpPort);
    try {
        auto session = vmime::net::session::create();
        vmime::propertySet& p = session->getProperties();
        const bool login = !m_settings.user.isEmpty();
        p["transport.smtp.options.need-authentication"] = login;
        p["transport.smtp.options.sasl"] = true;
        p["transport.smtp.options.sasl.fallback"] = false;
        p["transport.smtp.connection.tls"] = m_settings.tls;
        p["transport.smtp.connection.tls.required"] = m_settings.tls;
        if (login) {
            p["transport.smtp.auth.username"] = m_settings.user.toStdString();
            p["transport.smtp.auth.password"] = m_settings.password.toStdString();
        }
        auto transport = session->getTransport(
            vmime::utility::url("smtp", m_settings.smtpHost.toStdString(),
                                static_cast<vmime::port_t>(m_settings.smtpPort)));
        transport->setTimeoutHandlerFactory(std::make_shared<DeadlineTimeoutFactory>(
            Clock::now() + std::chrono::seconds(m_settings.timeoutSeconds)));
        auto verifier = std::make_shared<vmime::security::cert::defaultCertificateVerifier>();
        CertificateList authorities =
            certificatesIn(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
        const CertificateList own = certificatesIn(m_settings.certificateFile);
        authorities.insert(authorities.end(), own.begin(), own.end());
        verifier->setX509RootCAs(authorities);
        verifier->setX509TrustedCerts(own);
        transport->setCertificateVerifier(verifier);

        vmime::messageBuilder builder;
        builder.setExpeditor(vmime::mailbox(m_settings.sender().toStdString()));
        vmime::addressList to;
        for (const QString& address : mail.to)
            to.appendAddress(std::make_shared<vmime::mailbox>(address.toStdString()));
        builder.setRecipients(to);
        builder.setSubject(
            *vmime::text::newFromString(mail.subject.toStdString(), vmime::charsets::UTF_8));
        builder.getTextPart()->setCharset(vmime::charsets::UTF_8);
        builder.getTextPart()->setText(
            vmime::make_shared<vmime::stringContentHandler>(mail.body.toStdString()));
        auto message = builder.construct();
        message->getHeader()->MessageId()->setValue(vmime::messageId(mail.messageId.toStdString()));
        message->getHeader()->Date()->setValue(vmime::datetime::now());

        transport->connect();
        transport->send(message);
        transport->disconnect();
    } catch (const vmime::exception& error) {
        QString text = QString::fromStdString(error.what());
        if (!m_settings.password.isEmpty())
            text.replace(m_settings.password, QStringLiteral("..."));
        throw AlertMailError(
            QStringLiteral("SMTP server %1: %2 (%3)").arg(server, reasonOf(error), text));
    } catch (const std::exception& error) {
        throw AlertMailError(
            QStringLiteral("SMTP server %1: %2").arg(server, QString::fromStdString(error.what())));
    }
}

} // namespace tplus::analyzer
