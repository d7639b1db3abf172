// The alerts' e-mail on a real SMTP server: STARTTLS before the login
// unless the settings say otherwise, and the reason when it does not go.
#include "alert_mailer.h"
#include "smtp_test_server.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tplus::test {
namespace {

// A self-signed certificate for 127.0.0.1.
struct Certificate {
    QTemporaryDir dir;
    QString cert = dir.filePath("cert.pem");
    QString key = dir.filePath("key.pem");
    bool make() {
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                                  "-subj", "/CN=127.0.0.1", "-addext",
                                  "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
        return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
    }
};

analyzer::AlertMail mail() {
    return {{"crew@example.org"},
            "Leak: logger 7",
            "Logger 7 reports a leak.\n",
            "leak-alert-1.x@tplus"};
}

TEST(SmtpAlertMailer, GoesOnlyTheWayTheSettingsAllow) {
    Certificate certificate;
    ASSERT_TRUE(certificate.make());
    SmtpServerOptions tlsLogin{"crew", "s3cret", certificate.cert, certificate.key, 0};
    SmtpServerOptions plainLogin{"crew", "s3cret", "", "", 0};
    struct Case {
        const char* name;
        SmtpServerOptions server;
        bool tls;
        QString trusted;
        QString password;
        const char* error; // nullptr: delivered
    };
    const Case cases[] = {
        {"STARTTLS, then the login", tlsLogin, true, certificate.cert, "s3cret", nullptr},
        {"a certificate nobody trusts", tlsLogin, true, "", "s3cret", "certificate not trusted"},
        // The library tries its next mechanism after the refusal: the
        // exchange may end on the time-out instead.
        {"a wrong password", tlsLogin, true, certificate.cert, "wrong", "SMTP server 127.0.0.1"},
        {"no STARTTLS offered", plainLogin, true, "", "s3cret", "SMTP server 127.0.0.1"},
        {"a plain login the settings allow", plainLogin, false, "", "s3cret", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpTestServer server(c.server, 0);
        ASSERT_EQ(server.start(), QString());
        analyzer::AlertSettings settings;
        settings.mail = {"crew@example.org"};
        settings.smtpHost = "127.0.0.1";
        settings.smtpPort = server.port();
        settings.user = "crew";
        settings.password = c.password;
        settings.from = "tplus@example.org";
        settings.tls = c.tls;
        settings.certificateFile = c.trusted;
        settings.timeoutSeconds = 3;
        analyzer::SmtpAlertMailer mailer(settings);
        if (!c.error) {
            EXPECT_NO_THROW(mailer.send(mail()));
            ASSERT_EQ(server.messages().size(), 1);
            EXPECT_EQ(server.envelope(1), "tplus@example.org\ncrew@example.org");
            EXPECT_TRUE(server.messages()[0].contains("Logger 7 reports a leak."));
            continue;
        }
        try {
            mailer.send(mail());
            ADD_FAILURE() << "sent";
        } catch (const analyzer::AlertMailError& error) {
            EXPECT_TRUE(error.text().contains(QLatin1String(c.error)))
                << error.text().toStdString();
            EXPECT_FALSE(error.text().contains("s3cret"));
        }
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

TEST(SmtpAlertMailer, AServerThatNeverAnswersEndsWithinTheTimeOut) {
    SmtpServerOptions stalled;
    stalled.rcptDelaySeconds = 60;
    SmtpTestServer server(stalled, 0);
    ASSERT_EQ(server.start(), QString());
    analyzer::AlertSettings settings;
    settings.smtpHost = "127.0.0.1";
    settings.smtpPort = server.port();
    settings.tls = false;
    settings.timeoutSeconds = 2;
    analyzer::SmtpAlertMailer mailer(settings);
    try {
        mailer.send(mail());
        ADD_FAILURE() << "sent";
    } catch (const analyzer::AlertMailError& error) {
        EXPECT_TRUE(error.text().contains("no answer in time")) << error.text().toStdString();
    }
}

} // namespace
} // namespace tplus::test
