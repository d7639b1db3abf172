// The MIME path of a retrieved e-mail: parsing, the plain-text part, the
// charset conversion, then the body splitter on the decoded text.
#include "fuzz_support.h"
#include "mail_entry.h"
#include "mail_message.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::gateway;
    const std::string raw(reinterpret_cast<const char*>(data), size);
    MailMessage message;
    try {
        message = decodeMailMessage(raw);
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
