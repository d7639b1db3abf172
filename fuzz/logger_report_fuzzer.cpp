// The analyzer's logger report decoder on any text.
#include "fuzz_support.h"
#include "io_error.h"
#include "logger_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::analyzer;
    const QString text = tplus::fuzz::inputText(data, size);
    QStringList memo;
    try {
        const LoggerReport report = decodeLoggerReport(text, memo);
        TPLUS_FUZZ_CHECK(report.records.size() <= 5, text);
        for (const LoggerRecord& record : report.records) {
            TPLUS_FUZZ_CHECK(record.offset % 27 == 0 && record.number() >= 1, text);
            TPLUS_FUZZ_CHECK(record.complete == record.failure.isEmpty(), record.failure);
            if (record.complete)
                TPLUS_FUZZ_CHECK(record.serialDigits.size() == 6, text);
        }
    } catch (const tplus::OperationError&) {
        // A header that is not a number: the file is rejected with that text.
    }
    return 0;
}
