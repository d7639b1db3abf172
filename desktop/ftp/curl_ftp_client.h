#pragma once

#include "ftp_client.h"

#include <QByteArray>
#include <QHash>

typedef void CURL;

namespace tplus::desktop {

// The FTP client on libcurl: passive or active mode, binary transfers, and
// explicit TLS (AUTH TLS) before the login, with the server's certificate
// checked against the system trust store. A server without TLS is refused
// unless its settings allow a plain login.
class CurlFtpClient : public FtpClient {
public:
    CurlFtpClient();
    ~CurlFtpClient() override;
    CurlFtpClient(const CurlFtpClient&) = delete;
    CurlFtpClient& operator=(const CurlFtpClient&) = delete;

    // Certificates trusted instead of the system store (a private server).
    void setTrustedCertificates(const QString& caFile) { m_caFile = caFile; }

    // A listing is outside data: more names or bytes than this are refused
    // with a message, before they take the memory of the desktop.
    struct ListingBounds {
        qsizetype names = 100000;
        qint64 bytes = 16 * 1024 * 1024;
    };
    void setListingBounds(ListingBounds bounds) { m_bounds = bounds; }

    // How long a server may keep silent, in seconds; taken at open().
    struct Timeouts {
        long connectS = 20;
        long answerS = 60; // for a reply to each command, the greeting included
        long stallS = 60;  // a transfer without a byte for this long has stalled
    };
    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }

    void open(const FtpSettings& settings, const TransferControl& control) override;
    QStringList listNames(const QString& wildcard, const TransferControl& control) override;
    void download(const QString& remoteName, QIODevice& sink,
                  const TransferControl& control) override;
    void close() override;
    bool isOpen() const override { return m_curl != nullptr; }
    QStringList namesNotOnServer() const override { return m_notOnServer; }

private:
    struct Transfer;
    void perform(const QByteArray& url, Transfer& transfer, const QString& step);
    QByteArray folderUrl() const;
    QByteArray remoteBytes(const QString& name) const;
    bool isFileOnServer(const QString& name, const TransferControl& control);

    CURL* m_curl = nullptr;
    FtpSettings m_settings;
    QString m_caFile;
    ListingBounds m_bounds;
    Timeouts m_timeouts;
    QString m_server; // "host:port" for messages
    // The names of the last listing as the server sent them.
    QHash<QString, QByteArray> m_listedNames;
    QStringList m_notOnServer;
};

} // namespace tplus::desktop
