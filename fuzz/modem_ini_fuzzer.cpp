// The gateway's line-position settings: "modem.ini" and, read the same way,
// the alarm program's "norquadi.ini".
#include "fuzz_support.h"
#include "gateway_settings.h"
#include "io_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::gateway;
    const QString path = tplus::fuzz::writeScratchFile(QStringLiteral("modem.ini"), data, size);
    GatewaySettings settings;
    try {
        loadModemSettings(settings, path);
        TPLUS_FUZZ_CHECK(settings.checkInterval >= 0, QString::number(settings.checkInterval));
        const int baud = settings.serial.baudRate;
        TPLUS_FUZZ_CHECK(baud == 2400 || baud == 4800 || baud == 9600 || baud == 19200 ||
                             baud == 57600 || baud == 115200,
                         QString::number(baud));
    } catch (const tplus::OperationError&) {
        // "Invalid numeric input" or "'x' is not a valid integer value".
    }
    loadAlarmDirectory(settings, path);
    TPLUS_FUZZ_CHECK(!settings.alarmDirectory.contains(QLatin1Char('\n')), settings.alarmDirectory);
    return 0;
}
