// The patrol file reader and line parser on any file content.
#include "fuzz_support.h"
#include "patrol_import.h"
#include "patrol_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::desktop;
    const QString path = tplus::fuzz::writeScratchFile(QStringLiteral("patrol.csv"), data, size);
    const QStringList lines = readPatrolFile(path);
    const int header = patrolHeaderLineCount(lines);
    TPLUS_FUZZ_CHECK(header >= 0 && header <= lines.size(), lines.join(QLatin1Char('\n')));
    for (qsizetype i = header; i < lines.size(); ++i) {
        const PatrolLine line = parsePatrolLine(lines.at(i));
        TPLUS_FUZZ_CHECK(!line.serial.contains(QLatin1Char(',')), lines.at(i));
        TPLUS_FUZZ_CHECK(!line.reference.isEmpty() || line.serial.isEmpty(), lines.at(i));
        TPLUS_FUZZ_CHECK(!line.latitude.isEmpty() && !line.longitude.isEmpty(), lines.at(i));
        for (const PatrolReading& reading : line.further)
            TPLUS_FUZZ_CHECK(!reading.date.isEmpty(), lines.at(i));
    }
    return 0;
}
