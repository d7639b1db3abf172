// The analyzer's message file reader on any file content.
#include "fuzz_support.h"
#include "io_error.h"
#include "message_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::analyzer;
    const QString path = tplus::fuzz::writeScratchFile(QStringLiteral("fuzz.vesk"), data, size);
    const MessageFile file = readMessageFile(path);
    // Lines are joined with nothing between: no line break survives.
    TPLUS_FUZZ_CHECK(!file.text.contains(QLatin1Char('\n')) &&
                         !file.text.contains(QLatin1Char('\r')),
                     file.text);
    TPLUS_FUZZ_CHECK(!file.phoneNumber.contains(QLatin1Char('"')), file.phoneNumber);
    return 0;
}
