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
struct MailSettings {
    int exchangeSeconds = 60;
    QString certificateFile;
    QByteArray certificateSha256; // lower-case hex, 64 digits, or empty
    // What could not be used, each naming the file, line and value.
    QStringList problems;
};

MailSettings loadMailSettings(const QString& path);

} // namespace tplus::gateway
