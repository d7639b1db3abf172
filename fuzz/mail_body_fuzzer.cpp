// The mail intake's body splitter: subject marker, joined body, number and text.
#include "fuzz_support.h"
#include "mail_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::gateway;
    const QString body = QString::fromUtf8(tplus::fuzz::inputBytes(data, size));
    isDataMailSubject(body);
    const MailEntry entry = parseDataMail(body);
    TPLUS_FUZZ_CHECK(entry.joinedBody == joinBody(body), body);
    TPLUS_FUZZ_CHECK(entry.joinedBody.size() <= body.size(), body);
    TPLUS_FUZZ_CHECK(!entry.joinedBody.contains(QLatin1Char('\n')), body);
    TPLUS_FUZZ_CHECK(!entry.number.contains(QLatin1Char('*')), body);
    TPLUS_FUZZ_CHECK(entry.joinedBody.endsWith(entry.text), body);
    TPLUS_FUZZ_CHECK(entry.listingLines().size() == 2, body);
    return 0;
}
