#include "curl_ftp_client.h"

#include <QStringDecoder>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace tplus::desktop {

namespace {

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What went wrong, as the operator can act on it; curl's own text after.
QString reasonOf(CURLcode code, long reply, const QString& detail) {
    const QString replyText = reply > 0 ? QStringLiteral(" (%1)").arg(reply) : QString();
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("Wrong user or password%1").arg(replyText);
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("The server name is not known: %1").arg(detail);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("The server cannot be reached: %1").arg(detail);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("The server did not answer in time: %1").arg(detail);
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("The server refuses access%1: %2").arg(replyText, detail);
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return QStringLiteral("The server has no such file%1").arg(replyText);
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("The server refused TLS (AUTH TLS), so the login was not sent; "
                              "\"Plain login (no TLS)\" in the FTP settings allows a login "
                              "without TLS");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("The secure connection failed (certificate or TLS): %1").arg(detail);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("The connection to the server broke off: %1").arg(detail);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
        return QStringLiteral("The server's answer is not what an FTP server says: %1").arg(detail);
    default:
        return detail;
    }
}

QString nameFromServer(const QByteArray& raw) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(raw);
    return utf8.hasError() ? QString::fromLatin1(raw) : text;
}

} // namespace

struct CurlFtpClient::Transfer {
    const TransferControl* control = nullptr;
    QByteArray* text = nullptr; // a listing
    qint64 textLimit = 0;
    bool textTooLong = false;
    QIODevice* sink = nullptr; // a download
    QString sinkError;

    static size_t write(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const qint64 bytes = static_cast<qint64>(size * count);
        if (t->text) {
            if (t->text->size() + bytes > t->textLimit) {
                t->textTooLong = true;
                return 0; // ends the transfer
            }
            t->text->append(data, bytes);
            return size * count;
        }
        if (!t->sink) // a file's size and date, asked for without its content
            return size * count;
        if (t->sink->write(data, bytes) == bytes)
            return size * count;
        t->sinkError = t->sink->errorString();
        return 0;
    }

    static int progress(void* self, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(self);
        if (t->control && t->control->progress)
            t->control->progress(done, total);
        return t->control && t->control->cancelled && t->control->cancelled() ? 1 : 0;
    }
};

CurlFtpClient::CurlFtpClient() {
    initialiseCurlOnce();
}

CurlFtpClient::~CurlFtpClient() {
    close();
}

QByteArray CurlFtpClient::folderUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(m_settings.server.trimmed(), QUrl::StrictMode);
    url.setPort(m_settings.port);
    url.setPath(QStringLiteral("/"));
    return url.toEncoded();
}

QByteArray CurlFtpClient::remoteBytes(const QString& name) const {
    const auto it = m_listedNames.constFind(name);
    return it != m_listedNames.constEnd() ? *it : name.toUtf8();
}

void CurlFtpClient::open(const FtpSettings& settings, const TransferControl& control) {
    close();
    m_settings = settings;
    m_server = QStringLiteral("%1:%2").arg(settings.server.trimmed()).arg(settings.port);
    QUrl check;
    check.setHost(settings.server.trimmed(), QUrl::StrictMode);
    if (settings.server.trimmed().isEmpty() || !check.isValid() || check.host().isEmpty())
        throw FtpError(QStringLiteral("FTP server address \"%1\" is not a host name or address")
                           .arg(settings.server));
    if (settings.port < 1 || settings.port > 65535)
        throw FtpError(QStringLiteral("FTP port %1 is not a port number").arg(settings.port));

    m_curl = curl_easy_init();
    if (!m_curl)
        throw FtpError(QStringLiteral("The FTP client could not be started"));
    const QByteArray user = settings.user.toUtf8();
    const QByteArray pass = settings.pass.toUtf8();
    curl_easy_setopt(m_curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(m_curl, CURLOPT_PASSWORD, pass.constData());
    // AUTH TLS before the login, which the password then travels under; a
    // server without it is left unless the operator allowed a plain login
    // for it. The data connections are as the server has them (many take
    // no PROT P), so a listing or a file may still travel in clear.
    curl_easy_setopt(m_curl, CURLOPT_USE_SSL,
                     static_cast<long>(settings.plainLogin ? CURLUSESSL_TRY : CURLUSESSL_CONTROL));
    curl_easy_setopt(m_curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    if (!m_caFile.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, m_caFile.toLocal8Bit().constData());
    // Passive: the client opens the data connection. Active: the server
    // connects back to the address of the control connection.
    curl_easy_setopt(m_curl, CURLOPT_FTPPORT, settings.passive ? nullptr : "-");
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, m_timeouts.connectS);
    curl_easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, m_timeouts.answerS);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(m_curl, CURLOPT_LOW_SPEED_TIME, m_timeouts.stallS);
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "ftp");

    // Connect and log in without a transfer; the connection stays for the listing.
    Transfer login;
    login.control = &control;
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    perform(folderUrl(), login, QStringLiteral("log in"));
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 0L);
}

QStringList CurlFtpClient::listNames(const QString& wildcard, const TransferControl& control) {
    if (!m_curl)
        throw FtpError(QStringLiteral("Not connected to an FTP server"));
    QByteArray listing;
    Transfer transfer;
    transfer.control = &control;
    transfer.text = &listing;
    transfer.textLimit = m_bounds.bytes;
    curl_easy_setopt(m_curl, CURLOPT_DIRLISTONLY, 1L);
    try {
        perform(folderUrl(), transfer, QStringLiteral("list the folder"));
    } catch (...) {
        curl_easy_setopt(m_curl, CURLOPT_DIRLISTONLY, 0L);
        throw;
    }
    curl_easy_setopt(m_curl, CURLOPT_DIRLISTONLY, 0L);
    const auto refuse = [this](const QString& why) {
        // The import adds what became of the data.
        return FtpError(
            QStringLiteral("FTP server %1: cannot list the folder: %2.").arg(m_server, why));
    };
    if (transfer.textTooLong)
        throw refuse(QStringLiteral("its listing is over %1 bytes, the most a listing may take")
                         .arg(m_bounds.bytes));

    m_listedNames.clear();
    QStringList names;
    // Line by line, without a list of every line of a listing that may be large.
    for (qsizetype start = 0; start < listing.size();) {
        qsizetype end = listing.indexOf('\n', start);
        if (end < 0)
            end = listing.size();
        QByteArray line = listing.mid(start, end - start);
        start = end + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (names.size() == m_bounds.names)
            throw refuse(QStringLiteral("it holds more than %1 names, the most a listing may have")
                             .arg(m_bounds.names));
        const QString name = nameFromServer(line);
        m_listedNames.insert(name, line);
        names << name;
    }
    // The listing comes in text mode, where libcurl ends a line at a lone
    // CR too: a name holding one arrives as two names the server has not.
    // Each name is asked for by itself, so that only real files are offered.
    m_notOnServer.clear();
    QStringList files;
    for (const QString& name : namesMatching(names, wildcard))
        (isFileOnServer(name, control) ? files : m_notOnServer) << name;
    return files;
}

bool CurlFtpClient::isFileOnServer(const QString& name, const TransferControl& control) {
    Transfer probe;
    probe.control = &control;
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    try {
        perform(folderUrl() + remoteBytes(name).toPercentEncoding(), probe,
                QStringLiteral("look for \"%1\"").arg(name));
    } catch (const FtpNoSuchFile&) {
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 0L);
        return false;
    } catch (...) {
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 0L);
        throw;
    }
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 0L);
    return true;
}

void CurlFtpClient::download(const QString& remoteName, QIODevice& sink,
                             const TransferControl& control) {
    if (!m_curl)
        throw FtpError(QStringLiteral("Not connected to an FTP server"));
    Transfer transfer;
    transfer.control = &control;
    transfer.sink = &sink;
    curl_easy_setopt(m_curl, CURLOPT_TRANSFERTEXT, 0L);
    perform(folderUrl() + remoteBytes(remoteName).toPercentEncoding(), transfer,
            QStringLiteral("download \"%1\"").arg(remoteName));
    if (!transfer.sinkError.isEmpty())
        throw FtpError(QStringLiteral("Cannot write the download of \"%1\": %2")
                           .arg(remoteName, transfer.sinkError));
}

void CurlFtpClient::perform(const QByteArray& url, Transfer& transfer, const QString& step) {
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(m_curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode code = curl_easy_perform(m_curl);
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code == CURLE_OK)
        return;
    if (code == CURLE_ABORTED_BY_CALLBACK)
        throw FtpCancelled(QStringLiteral("Cancelled by the operator"));
    if (code == CURLE_WRITE_ERROR && (!transfer.sinkError.isEmpty() || transfer.textTooLong))
        return; // told by the caller with its reason
    if (code == CURLE_REMOTE_FILE_NOT_FOUND && !transfer.text && !transfer.sink)
        throw FtpNoSuchFile(QStringLiteral("No such file"));
    const QString detail = errorText[0] ? QString::fromLocal8Bit(errorText)
                                        : QString::fromUtf8(curl_easy_strerror(code));
    long reply = 0;
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &reply);
    throw FtpError(QStringLiteral("%1. FTP server %2, while trying to %3.")
                       .arg(reasonOf(code, reply, detail), m_server, step));
}

void CurlFtpClient::close() {
    if (!m_curl)
        return;
    curl_easy_cleanup(m_curl); // sends QUIT on the open connection
    m_curl = nullptr;
    m_listedNames.clear();
    m_notOnServer.clear();
}

} // namespace tplus::desktop
