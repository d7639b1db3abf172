#pragma once

#include "curl_ftp_client.h"
#include "ftp_import_fixture.h"
#include "ftp_test_server.h"

namespace tplus::desktop::test {

// The FTP import on the libcurl client, against a real server on loopback
// whose address, user and password are the stored settings.
class FtpServerFixture : public FtpImportFixture {
protected:
    explicit FtpServerFixture(bool tls = false) : m_server(tls), m_tls(tls) {}

    void SetUp() override {
        FtpImportFixture::SetUp();
        ASSERT_TRUE(m_server.start()) << m_server.errorString().toStdString();
        // A server without TLS is only logged into with a plain login allowed.
        storeSettings({QStringLiteral("127.0.0.1"), m_server.user(), m_server.password(),
                       m_server.port(), true, !m_tls});
        makeImport(m_client);
    }

    tplus::test::FtpTestServer m_server;
    bool m_tls;
    CurlFtpClient m_client;
};

} // namespace tplus::desktop::test
