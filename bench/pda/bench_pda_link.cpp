// Copies a patrol-sized file and a large one from the handheld's folder tree
// to the desktop through the link (a thread of its own, 16384-byte chunks, a
// temporary file renamed into place) and lists a folder of 500 files, as
// "Import from PDA" does. Bytes per second and listings per second.
#include "device_link.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tplus::desktop;

namespace {

struct Handheld {
    QTemporaryDir dir;
    QString exportDir = dir.filePath("My Documents/Dazavivuz Export");
    DeviceLink link{[this] { return dir.path(); }};
    Handheld() { QDir().mkpath(exportDir); }
    void write(const QString& name, qsizetype size) {
        QFile file(exportDir + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(size, 'x'));
    }
};

void copyFromHandheld(benchmark::State& state) {
    Handheld handheld;
    handheld.write(QStringLiteral("patrol.csv"), state.range(0));
    DeviceFileCopy copy;
    copy.operation = CopyOperation::coCopyCEToDesktop;
    copy.sourceFilename = QStringLiteral("\\My Documents\\Dazavivuz Export\\patrol.csv");
    copy.targetFilename = handheld.dir.filePath(QStringLiteral("copy.csv"));
    for (auto _ : state)
        if (!handheld.link.copy(copy))
            state.SkipWithError("copy failed");
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(copyFromHandheld)->Arg(40000)->Arg(8 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void listHandheldFolder(benchmark::State& state) {
    Handheld handheld;
    for (int i = 0; i < 500; ++i)
        handheld.write(QStringLiteral("ruta%1.csv").arg(i), 100);
    DeviceFileSearch search;
    search.directory = QStringLiteral("\\My Documents\\Dazavivuz Export");
    search.filter = QStringLiteral("*.csv");
    for (auto _ : state)
        if (handheld.link.find(search).value_or(QList<DeviceFileInfo>{}).size() != 500)
            state.SkipWithError("listing incomplete");
}
BENCHMARK(listHandheldFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
