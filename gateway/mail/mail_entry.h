#pragma once

#include <QString>
#include <QStringList>

namespace tplus::gateway {

// A data e-mail turned into the two lines of an unread modem listing entry.
struct MailEntry {
    QString joinedBody; // shown in the mail staging line while it is handled
    QString number;     // the sender's number
    QString text;       // the message text
    QString header() const;
    QStringList listingLines() const { return {header(), text}; }
};

// The subject marker of data e-mails, matched case-sensitively anywhere.
inline constexpr const char* kDataMailMarker = "**Dunmorel GPRS SMS Data**";
bool isDataMailSubject(const QString& subject);

// The body lines up to the first empty line, joined without separator.
QString joinBody(const QString& body);

// Cuts the sender's number and the message text from the joined body:
// characters 1-8 are not used, the number runs from character 9 to the first
// "*", the text starts 8 characters after the first "_" past character 8
// (at character 16 when there is none).
MailEntry parseDataMail(const QString& body);

} // namespace tplus::gateway
