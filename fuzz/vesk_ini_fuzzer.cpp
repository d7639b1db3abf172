// The analyzer's settings file "vesk.ini".
#include "analyzer_settings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::analyzer;
    const QString path = tplus::fuzz::writeScratchFile(QStringLiteral("vesk.ini"), data, size);
    const AnalyzerSettings settings = readAnalyzerSettings(path);
    TPLUS_FUZZ_CHECK(!(settings.exportsCsv() && settings.exportsImportFiles()),
                     settings.exportMode);
    TPLUS_FUZZ_CHECK(!settings.exportDirectory.contains(QLatin1Char('\n')),
                     settings.exportDirectory);
    return 0;
}
