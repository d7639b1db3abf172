#pragma once

#include <QString>

#include <string>

namespace tplus::gateway {

// One message as the gateway uses it: the decoded subject and the decoded
// text of its body (of a multipart message, its first plain-text part).
struct MailMessage {
    QString subject;
    QString body;
    bool hasText = false; // false: a multipart message without a plain-text part
};

// Parses a message as the server delivered it (RFC 5322 with MIME) and
// decodes its subject and text. Throws what VMime throws for a message it
// cannot parse.
MailMessage decodeMailMessage(const std::string& raw);

} // namespace tplus::gateway
