#include "fake_ftp_client.h"

#include <QDeadlineTimer>
#include <QThread>

namespace tplus::desktop::test {

void FakeFtpClient::open(const FtpSettings& settings, const TransferControl&) {
    close();
    calls << QStringLiteral("open %1:%2 %3")
                 .arg(settings.server)
                 .arg(settings.port)
                 .arg(settings.user);
    openedWith = settings;
    if (fault == FtpFault::Login)
        throw FtpError(QStringLiteral("530 Login incorrect"));
    m_open = true;
}

QStringList FakeFtpClient::listNames(const QString& wildcard, const TransferControl&) {
    calls << QStringLiteral("list");
    if (!m_open)
        throw FtpError(QStringLiteral("not connected"));
    if (fault == FtpFault::Listing)
        throw FtpError(QStringLiteral("425 Can't open data connection"));
    return namesMatching(files.keys(), wildcard);
}

void FakeFtpClient::download(const QString& remoteName, QIODevice& sink,
                             const TransferControl& control) {
    calls << QStringLiteral("download ") + remoteName;
    if (!m_open)
        throw FtpError(QStringLiteral("not connected"));
    if (fault == FtpFault::DownloadStart || !files.contains(remoteName))
        throw FtpError(QStringLiteral("550 No such file"));
    const QByteArray content = files.value(remoteName);
    const qint64 half = content.size() / 2;
    sink.write(content.left(half));
    control.progress(half, content.size());
    if (waitForCancel) {
        const QDeadlineTimer deadline(5000);
        while (!control.cancelled() && !deadline.hasExpired())
            QThread::msleep(5);
        if (control.cancelled())
            throw FtpCancelled(QStringLiteral("Cancelled by the operator"));
    }
    if (fault == FtpFault::DownloadMidway)
        throw FtpError(QStringLiteral("Connection reset by peer"));
    sink.write(content.mid(half));
    control.progress(content.size(), content.size());
}

void FakeFtpClient::close() {
    if (m_open)
        calls << QStringLiteral("close");
    m_open = false;
}

} // namespace tplus::desktop::test
