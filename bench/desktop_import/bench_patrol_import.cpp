// A patrol file of 10,000 lines imported as "Import from file" does: one
// transaction for the file, a savepoint per line, a progress step every 50
// lines; into a fresh database, and again into one that already holds the
// loggers (every line then updates a stored logger). Lines per second.
// Then "All Tarvolin" and "Leak" on those 10,000 loggers, with the search
// field empty and in use: the list as the window shows it.
#include "connection.h"
#include "database_session.h"
#include "main_controller.h"
#include "patrol_import.h"
#include "provisioning.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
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

// Nothing is asked of the operator in these runs.
class NoDialogs : public Dialogs {
public:
    bool confirm(const QString&) override { return false; }
    void notice(const QString&) override {}
    QString openFileName(const QString&, const QString&) override { return QString(); }
    QString saveFileName(const QString&, const QString&) override { return QString(); }
};

void listLoggers(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("TPLUS_HOME", QFile::encodeName(dir.path()));
    db::provisionAll({});
    {
        std::unique_ptr<db::Connection> fixed = db::Connection::open(QStringLiteral("t+"));
        importPatrolLines(*fixed, patrolLines(), QDate(2009, 12, 1));
    }
    DatabaseSession session;
    NoDialogs dialogs;
    MainController controller(session, dialogs, {});
    controller.setSearchText(state.range(1) ? QStringLiteral("p-1000000") : QString());
    for (auto _ : state) {
        if (state.range(0))
            controller.chooseLeak();
        else
            controller.chooseAllTarvolin();
        benchmark::DoNotOptimize(controller.totalText());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.SetLabel(QStringLiteral("%1%2, %3 listed")
                       .arg(state.range(0) ? "Leak" : "All Tarvolin",
                            state.range(1) ? " + search" : "", controller.totalText())
                       .toStdString());
}
BENCHMARK(listLoggers)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
