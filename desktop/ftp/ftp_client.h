#pragma once

#include "ftp_settings.h"
#include "io_error.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

namespace tplus::desktop {

// A failed FTP step. The text names the server and the step, never the password.
class FtpError : public OperationError {
public:
    using OperationError::OperationError;
};

// The server has no file of the name asked for.
class FtpNoSuchFile : public FtpError {
public:
    using FtpError::FtpError;
};

// The operator stopped the transfer.
class FtpCancelled : public FtpError {
public:
    using FtpError::FtpError;
};

// What a running transfer reports and asks, on the thread that runs it.
struct TransferControl {
    // Bytes received so far and the size when known (0 when not).
    std::function<void(qint64 done, qint64 total)> progress;
    std::function<bool()> cancelled;
};

// An FTP client holding at most one connection: open from the login until close().
class FtpClient {
public:
    virtual ~FtpClient() = default;

    // Connects and logs in with the five settings, closing any earlier connection.
    virtual void open(const FtpSettings& settings, const TransferControl& control) = 0;
    // The names of the current remote folder that match the wildcard ("*.csv").
    virtual QStringList listNames(const QString& wildcard, const TransferControl& control) = 0;
    // Copies the remote file unchanged into the sink.
    virtual void download(const QString& remoteName, QIODevice& sink,
                          const TransferControl& control) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Names of the last listing that matched but that the server then did
    // not have as files (a listing line broken by a CR in a name).
    virtual QStringList namesNotOnServer() const { return {}; }
};

// The names that match a wildcard such as "*.csv", in their order; letter
// case does not count, as on the Windows servers the patrol files come from.
QStringList namesMatching(const QStringList& names, const QString& wildcard);

} // namespace tplus::desktop
