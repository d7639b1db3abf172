#pragma once

#include "error.h"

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

// A message the gateway does not take apart, with the reason.
class MailRefusal : public Error {
public:
    using Error::Error;
};

// The parser descends once per nested multipart part: a message that names
// "multipart" more often than this is refused unparsed, so that no message
// can exhaust the stack or the time of a cycle.
inline constexpr int kMostMultipartNames = 64;

// Parses a message as the server delivered it (RFC 5322 with MIME) and
// decodes its subject and text. Throws MailRefusal for a message beyond the
// bound above, and what VMime throws for a message it cannot parse.
MailMessage decodeMailMessage(const std::string& raw);

} // namespace tplus::gateway
