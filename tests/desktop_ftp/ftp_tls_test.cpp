// Explicit TLS: against a server that takes nothing before AUTH TLS.
#include "ftp_server_fixture.h"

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
