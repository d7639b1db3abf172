#pragma once

#include "ftp_client.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>

namespace tplus::desktop::test {

// Where the fake FTP client fails.
enum class FtpFault {
    None,
    Login,         // open() refused
    Listing,       // listNames() fails
    DownloadStart, // download() fails before the first byte
    DownloadMidway // half of the file arrives, then the line breaks
};

// An FTP server in memory that fails where it is told to. A download
// reports its progress and, after the first half of the file, waits
// (a few seconds at most) for a cancel, so that a test can cancel it.
class FakeFtpClient : public FtpClient {
public:
    QMap<QString, QByteArray> files; // name -> content
    FtpFault fault = FtpFault::None;
    bool waitForCancel = false;

    // What happened, in order: "open host:port user", "list", "download NAME", "close".
    QStringList calls;
    FtpSettings openedWith;

    void open(const FtpSettings& settings, const TransferControl& control) override;
    QStringList listNames(const QString& wildcard, const TransferControl& control) override;
    void download(const QString& remoteName, QIODevice& sink,
                  const TransferControl& control) override;
    void close() override;
    bool isOpen() const override { return m_open; }

private:
    bool m_open = false;
};

} // namespace tplus::desktop::test
