// The cost of writing a text file whole and safely (write, flush, sync to
// disk, rename), as the gateway writes each message file and the analyzer
// each export, in a folder of the disk that holds the program directory
// (TPLUS_BENCH_DIR, else the system's temporary folder).
#include "ansi_text_file.h"
#include "bench_folder.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tplus;

namespace {

QString benchFolder() {
    static QTemporaryDir dir(bench::benchFolder() + QStringLiteral("/bench_text_files-XXXXXX"));
    return dir.path();
}

// A message file: the modem's header line and a five-record report.
void writeMessageFile(benchmark::State& state) {
    const QList<QByteArray> lines{
        "+CMGL: 1,\"REC UNREAD\",\"+34600111222\",,\"08/05/07,08:40:12+08\"",
        "vesk0012,05" + QByteArray(135, '0')};
    const QString path = QDir(benchFolder()).filePath(QStringLiteral("39600,5.vesk"));
    for (auto _ : state)
        writeRawLines(path, lines);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(writeMessageFile)->Unit(benchmark::kMicrosecond);

// An export of `lines` readings of one logger.
void writeExportFile(benchmark::State& state) {
    QStringList lines{QStringLiteral("$Date;$Time;nivelABC;dispersionABC;estadoABC")};
    for (int i = 0; i < state.range(0); ++i)
        lines << QStringLiteral("05/03/2008;%1;12;0").arg(i % 256);
    const QString path = QDir(benchFolder()).filePath(QStringLiteral("39600,5.csv"));
    for (auto _ : state)
        writeAnsiLines(path, lines);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(writeExportFile)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
