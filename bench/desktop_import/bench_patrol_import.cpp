// A patrol file of 10,000 lines imported as "Import from file" does: one
// transaction for the file, a savepoint per line, a progress step every 50
// lines; into a fresh database, and again into one that already holds the
// loggers (every line then updates a stored logger). Lines per second.
#include "connection.h"
#include "patrol_import.h"
#include "provisioning.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace tplus;
using namespace tplus::desktop;

namespace {

constexpr int kLines = 10000;

QStringList patrolLines() {
    QStringList lines{QStringLiteral(R"("Riduzuzaror Brenholt V5.2.0")")};
    for (int i = 0; i < kLines; ++i)
        lines << QStringLiteral(R"(%1,"AA","P-%1","41,386/2,175","","","25/11/2009","L",45,12,"")")
                     .arg(10000000 + i);
    return lines;
}

class CountingProgress : public ProgressDisplay {
public:
    bool setProgress(int done, int) override {
        m_last = done;
        return true;
    }

private:
    int m_last = 0;
};

void importPatrolFileOnce(benchmark::State& state) {
    const QStringList lines = patrolLines();
    const bool stored = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t+.mdb"));
        db::provision(path);
        std::unique_ptr<db::Connection> database = db::Connection::open(path);
        if (stored)
            importPatrolLines(*database, lines, QDate(2009, 12, 1));
        CountingProgress progress;
        PatrolImportOptions options;
        options.progress = &progress;
        state.ResumeTiming();
        const PatrolImportReport report =
            importPatrolLines(*database, lines, QDate(2009, 12, 2), QString(), options);
        if (report.importedLines() != kLines)
            state.SkipWithError("lines refused");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(importPatrolFileOnce)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
