// Both forms of the repeater configuration report on any text.
#include "fuzz_support.h"
#include "io_error.h"
#include "repeater_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::analyzer;
    const QString text = tplus::fuzz::inputText(data, size);
    try {
        const RepeaterConfig config = decodeEcuText(text);
        TPLUS_FUZZ_CHECK(!config.ecu.isEmpty() && !config.serial.isEmpty(), text);
    } catch (const tplus::OperationError&) {
    }
    try {
        const RepeaterConfig config = decodePsrText(text);
        TPLUS_FUZZ_CHECK(!config.ecu.isEmpty(), text);
        TPLUS_FUZZ_CHECK(config.serial.size() <= 8 && config.rtc.size() <= 15, text);
    } catch (const tplus::OperationError&) {
    }
    return 0;
}
