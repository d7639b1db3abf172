// The gateway's optional "modem_waits.ini".
#include "fuzz_support.h"
#include "gateway_settings.h"
#include "io_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::gateway;
    const QString path =
        tplus::fuzz::writeScratchFile(QStringLiteral("modem_waits.ini"), data, size);
    ModemWaits waits;
    try {
        loadModemWaits(waits, path);
    } catch (const tplus::OperationError& error) {
        TPLUS_FUZZ_CHECK(error.text().contains(path), error.text());
    }
    for (int wait : {waits.confirmationMs, waits.listingEndMs})
        TPLUS_FUZZ_CHECK(wait >= 0 && wait <= 3600000, QString::number(wait));
    return 0;
}
