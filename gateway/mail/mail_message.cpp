#include "mail_message.h"

#include <vmime/vmime.hpp>

namespace tplus::gateway {

namespace {

QString decodeToText(const std::string& bytes, const vmime::charset& charset) {
    try {
        std::string utf8;
        vmime::charset::convert(bytes, utf8, charset, vmime::charset(vmime::charsets::UTF_8));
        return QString::fromStdString(utf8);
    } catch (const std::exception&) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
}

// The first plain-text part, depth first.
std::shared_ptr<const vmime::bodyPart> plainTextPart(std::shared_ptr<const vmime::bodyPart> part) {
    const auto body = part->getBody();
    if (body->getPartCount() == 0) {
        const vmime::mediaType type = body->getContentType();
        if (type.getType() == vmime::mediaTypes::TEXT &&
            type.getSubType() == vmime::mediaTypes::TEXT_PLAIN)
            return part;
        return nullptr;
    }
    for (size_t i = 0; i < body->getPartCount(); ++i)
        if (auto found = plainTextPart(body->getPartAt(i)))
            return found;
    return nullptr;
}

MailMessage decodeMessage(const vmime::message& message) {
    MailMessage decoded;
    const auto header = message.getHeader();
    if (header->hasField(vmime::fields::SUBJECT)) {
        const auto subject = header->Subject()->getValue<vmime::text>();
        decoded.subject = QString::fromStdString(
            subject->getConvertedText(vmime::charset(vmime::charsets::UTF_8)));
    }
    // A message without parts is read whatever its declared type; of a
    // multipart message only a plain-text part.
    std::shared_ptr<const vmime::bodyPart> self(&message, [](const vmime::bodyPart*) {});
    const auto part = message.getBody()->getPartCount() == 0 ? self : plainTextPart(self);
    if (part) {
        std::string bytes;
        vmime::utility::outputStreamStringAdapter out(bytes);
        part->getBody()->getContents()->extract(out);
        decoded.body = decodeToText(bytes, part->getBody()->getCharset());
        decoded.hasText = true;
    }
    return decoded;
}

} // namespace

MailMessage decodeMailMessage(const std::string& raw) {
    vmime::message parsed;
    parsed.parse(raw);
    return decodeMessage(parsed);
}

} // namespace tplus::gateway
