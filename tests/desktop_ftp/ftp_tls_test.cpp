// Explicit TLS: against a server that takes nothing before AUTH TLS.
#include "ftp_server_fixture.h"
#include "recording_line_server.h"

using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

class FtpTlsImport : public FtpServerFixture {
protected:
    FtpTlsImport() : FtpServerFixture(true) {}
    void SetUp() override {
        FtpServerFixture::SetUp();
        m_server.addFile("patrol.csv", patrolLine(4080073));
    }
};

} // namespace

TEST_F(FtpTlsImport, ImportsOverTlsWhenTheCertificateIsTrusted) {
    m_client.setTrustedCertificates(m_server.certificatePath());
    runImport();
    ASSERT_TRUE(m_import->panel().visible) << m_dialogs.notices.join('\n').toStdString();
    m_import->fetchAndImport("patrol.csv");
    EXPECT_EQ(m_dialogs.notices, QStringList{"1 line: 1 imported, 0 refused"});
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"F1", "REF-04080073"}));
    EXPECT_TRUE(m_server.log().contains(QLatin1String("AUTH TLS"))) << m_server.log().toStdString();
}

TEST_F(FtpTlsImport, AServerWhoseCertificateTheSystemDoesNotTrustIsNotLoggedInto) {
    tplus::test::ExpectedProblems reasons(ftpImportReasons());
    runImport();
    ASSERT_EQ(reasons.texts().size(), 1);
    EXPECT_TRUE(reasons.texts().constFirst().contains(QLatin1String("certificate")))
        << reasons.texts().constFirst().toStdString();
    ASSERT_EQ(m_dialogs.notices.size(), 1);
    EXPECT_TRUE(m_dialogs.notices[0].startsWith(QString::fromLatin1(kFtpMisconfigured) +
                                                "\nThe secure connection failed (certificate or "
                                                "TLS): "))
        << m_dialogs.notices[0].toStdString();
    EXPECT_FALSE(m_import->panel().visible);
    const QString log = m_server.log();
    EXPECT_TRUE(log.contains(QLatin1String("AUTH TLS"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("USER"))) << log.toStdString();
    EXPECT_FALSE(log.contains(m_server.password())) << log.toStdString();
}

// A server on the way that refuses AUTH TLS: the client leaves before the
// user name unless the settings allow a plain login for it.
TEST(FtpWithoutTls, ServerThatRefusesAuthTlsNeverSeesThePassword) {
    const QString password = QStringLiteral("Pw-6620-ruff");
    for (const bool plainLogin : {false, true}) {
        SCOPED_TRACE(plainLogin ? "plain login allowed" : "by default");
        tplus::test::RecordingLineServer server("220 ready\r\n", [](const QByteArray& line) {
            const QByteArray verb = line.split(' ').first().toUpper();
            if (verb == "AUTH")
                return QByteArray("534 no TLS here\r\n");
            if (verb == "USER")
                return QByteArray("331 password please\r\n");
            if (verb == "PASS")
                return QByteArray("230 in\r\n");
            if (verb == "PWD")
                return QByteArray("257 \"/\"\r\n");
            if (verb == "QUIT")
                return QByteArray("221 bye\r\n");
            return QByteArray("200 ok\r\n");
        });
        ASSERT_GT(server.port(), 0);
        CurlFtpClient client;
        QString refusal;
        try {
            client.open({QStringLiteral("127.0.0.1"), QStringLiteral("patrol"), password,
                         server.port(), true, plainLogin},
                        {});
        } catch (const FtpError& error) {
            refusal = error.text();
        }
        client.close();
        const QByteArray transcript = server.transcript();
        EXPECT_TRUE(transcript.contains("AUTH TLS")) << transcript.toStdString();
        EXPECT_EQ(transcript.contains("USER patrol"), plainLogin) << transcript.toStdString();
        EXPECT_EQ(transcript.contains(password.toLatin1()), plainLogin) << transcript.toStdString();
        if (!plainLogin) {
            EXPECT_TRUE(refusal.contains("refused TLS (AUTH TLS)") &&
                        refusal.contains("\"Plain login (no TLS)\""))
                << refusal.toStdString();
        }
        EXPECT_FALSE(refusal.contains(password));
    }
}
