#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tplus::gateway {

// The mail exchange's own settings, in "mail.ini" of the program directory
// (modem.ini keeps its 22 lines). One "name = value" a line, "#" begins a
// comment; a missing file gives the defaults.
//   timeout = 60          seconds the reading, and again the deleting, of
//                         the mailbox may take in all
//   certificate = FILE    PEM file: a CA, or the server's own certificate,
//                         trusted besides the system's authorities
//   fingerprint = HEX     SHA-256 of the server certificate trusted as it is
//                         (colons and case do not matter)
//   size limit = 1048576  bytes: a larger mail is not retrieved
//   plain login = no      "yes": log in without TLS where the server has
//                         none (a server on the same machine only)
struct MailSettings {
    int exchangeSeconds = 60;
    qint64 sizeLimit = 1048576;
    bool plainLogin = false;
    QString certificateFile;
    QByteArray certificateSha256; // lower-case hex, 64 digits, or empty
    // What could not be used, each naming the file, line and value.
    QStringList problems;
};

// Never throws: a file that cannot be read is one of the problems, and the
// defaults hold.
MailSettings loadMailSettings(const QString& path);

} // namespace tplus::gateway
