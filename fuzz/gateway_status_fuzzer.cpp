// The gateway's health file "pellinor-status.json" and its readable report.
#include "fuzz_support.h"
#include "gateway_status.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::gateway;
    QString error;
    const std::optional<GatewayStatus> status =
        parseStatusJson(tplus::fuzz::inputBytes(data, size), &error);
    TPLUS_FUZZ_CHECK(status.has_value() == error.isEmpty(), error);
    if (!status)
        return 0;
    const QDateTime now(QDate(2008, 5, 7), QTime(8, 40, 12));
    statusReport(*status, now);
    statusTooltip(*status);
    statusIsUnhealthy(*status, now);
    // What the gateway writes it reads back.
    const std::optional<GatewayStatus> again = parseStatusJson(statusJson(*status), &error);
    TPLUS_FUZZ_CHECK(again.has_value(), error);
    TPLUS_FUZZ_CHECK(statusJson(*again) == statusJson(*status),
                     QString::fromUtf8(statusJson(*status)));
    return 0;
}
