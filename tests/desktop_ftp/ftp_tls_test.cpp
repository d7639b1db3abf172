// Explicit TLS: against a server that takes nothing before AUTH TLS.
#include "curl_ftp_client.h"
#include "ftp_import_fixture.h"
#include "ftp_test_server.h"

using namespace tplus::desktop;
using namespace tplus::desktop::test;
using tplus::test::FtpTestServer;

namespace {

class FtpTlsImport : public FtpImportFixture {
protected:
    void SetUp() override {
        FtpImportFixture::SetUp();
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        m_server.addFile("patrol.csv", patrolLine(4080073));
        storeSettings({QStringLiteral("127.0.0.1"), m_server.user(), m_server.password(),
                       m_server.port(), true});
        makeImport(m_client);
    }

    FtpTestServer m_server{true};
    CurlFtpClient m_client;
};

} // namespace

TEST_F(FtpTlsImport, ImportsOverTlsWhenTheCertificateIsTrusted) {
    m_client.setTrustedCertificates(m_server.certificatePath());
    runImport();
    ASSERT_TRUE(m_import->panel().visible) << m_dialogs.notices.join('\n').toStdString();
    m_import->fetchAndImport("patrol.csv");
    EXPECT_EQ(m_dialogs.notices, QStringList());
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"F1", "REF-04080073"}));
    EXPECT_TRUE(m_server.log().contains(QLatin1String("AUTH TLS"))) << m_server.log().toStdString();
}

TEST_F(FtpTlsImport, AServerWhoseCertificateTheSystemDoesNotTrustIsNotLoggedInto) {
    tplus::test::ExpectedProblems reasons(ftpImportReasons());
    runImport();
    ASSERT_EQ(reasons.texts().size(), 1);
    EXPECT_TRUE(reasons.texts().constFirst().contains(QLatin1String("certificate")))
        << reasons.texts().constFirst().toStdString();
    EXPECT_EQ(m_dialogs.notices, QStringList({kFtpMisconfigured}));
    EXPECT_FALSE(m_import->panel().visible);
    const QString log = m_server.log();
    EXPECT_TRUE(log.contains(QLatin1String("AUTH TLS"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QLatin1String("USER"))) << log.toStdString();
    EXPECT_FALSE(log.contains(m_server.password())) << log.toStdString();
}
