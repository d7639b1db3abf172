// The desktop manager's "pages.ini".
#include "fuzz_support.h"
#include "page_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::desktop;
    const QString path = tplus::fuzz::writeScratchFile(QStringLiteral("pages.ini"), data, size);
    const PageSettings settings = loadPageSettings(path);
    TPLUS_FUZZ_CHECK(!settings.chartBase.endsWith(QLatin1Char('/')), settings.chartBase);
    TPLUS_FUZZ_CHECK(!settings.chartBase.contains(QLatin1Char('\n')), settings.chartBase);
    return 0;
}
