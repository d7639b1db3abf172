#pragma once

#include <QDir>
#include <QString>

namespace tplus::bench {

// Where the benchmarks write: TPLUS_BENCH_DIR (a folder on the disk under
// test), else the system's temporary folder.
inline QString benchFolder() {
    return qEnvironmentVariable("TPLUS_BENCH_DIR", QDir::tempPath());
}

} // namespace tplus::bench
