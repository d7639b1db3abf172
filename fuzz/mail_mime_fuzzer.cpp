// The MIME path of a retrieved e-mail: the bound on its structure, parsing,
// the plain-text part, the charset conversion, then the body splitter on the
// decoded text. Its seeds reach a few thousand nesting levels; scripts/fuzz
// lets its inputs grow to 400 KB.
#include "fuzz_support.h"
#include "mail_entry.h"
#include "mail_message.h"

#include <QByteArray>

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::gateway;
    const std::string raw(reinterpret_cast<const char*>(data), size);
    // Only a message past the bound on its MIME structure is refused unparsed.
    const bool pastTheBound =
        QByteArray::fromStdString(raw).toLower().count("multipart") > kMostMultipartNames;
    MailMessage message;
    try {
        message = decodeMailMessage(raw);
        TPLUS_FUZZ_CHECK(!pastTheBound, QStringLiteral("parsed past the bound"));
    } catch (const MailRefusal& refusal) {
        TPLUS_FUZZ_CHECK(pastTheBound, refusal.text());
        return 0;
    } catch (const std::exception&) {
        // Retrieval turns any of them into a mailbox error; the e-mail stays on the server.
        return 0;
    }
    if (!message.hasText)
        TPLUS_FUZZ_CHECK(message.body.isEmpty(), message.body);
    if (isDataMailSubject(message.subject))
        parseDataMail(message.body);
    return 0;
}
