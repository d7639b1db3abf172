// A patrol file of 10,000 lines imported as "Import from file" does: one
// transaction for the file, a savepoint per line, a progress step every 50
// lines; into a fresh database, and again into one that already holds the
// loggers (every line then updates a stored logger). Lines per second,
// beside the same statements with the same values, recorded from the
// import and run again through the raw SQLite C API (the same rows in the
// same transaction shape), and their ratio.
// Then "All Tarvolin" and "Leak" on those 10,000 loggers, with the search
// field empty and in use: the list as the window shows it.
#include "connection.h"
#include "database_session.h"
#include "main_controller.h"
#include "patrol_import.h"
#include "provisioning.h"
#include "ratio_table.h"
#include "recorded_statements.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace tplus;
using namespace tplus::desktop;

namespace {

constexpr int kLines = 10000;
std::map<bool, double> g_ours, g_raw; // lines per second, by "loggers stored before"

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

// A database for the import: fresh, or holding the file's loggers already.
std::unique_ptr<db::Connection> databaseFor(const QTemporaryDir& dir, bool stored,
                                            const QStringList& lines) {
    const QString path = dir.filePath(QStringLiteral("t+.mdb"));
    db::provision(path);
    std::unique_ptr<db::Connection> database = db::Connection::open(path);
    if (stored)
        importPatrolLines(*database, lines, QDate(2009, 12, 1));
    return database;
}

PatrolImportReport importAsTheWindowDoes(db::Connection& database, const QStringList& lines) {
    CountingProgress progress;
    PatrolImportOptions options;
    options.progress = &progress;
    return importPatrolLines(database, lines, QDate(2009, 12, 2), QString(), options);
}

void importPatrolFileOnce(benchmark::State& state) {
    const QStringList lines = patrolLines();
    const bool stored = state.range(0) != 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        std::unique_ptr<db::Connection> database = databaseFor(dir, stored, lines);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const PatrolImportReport report = importAsTheWindowDoes(*database, lines);
        seconds += timer.nsecsElapsed() / 1e9;
        if (report.importedLines() != kLines)
            state.SkipWithError("lines refused");
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    g_ours[stored] = static_cast<double>(state.iterations() * kLines) / seconds;
}
BENCHMARK(importPatrolFileOnce)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void rawPatrolInserts(benchmark::State& state) {
    const QStringList lines = patrolLines();
    const bool stored = state.range(0) != 0;
    std::vector<bench::RecordedStatement> statements;
    {
        QTemporaryDir dir;
        std::unique_ptr<db::Connection> database = databaseFor(dir, stored, lines);
        bench::StatementRecorder recorder(*database);
        importAsTheWindowDoes(*database, lines);
        statements = recorder.statements();
    }
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        databaseFor(dir, stored, lines).reset();
        sqlite3* db = bench::openRaw(dir.filePath(QStringLiteral("t+.mdb")));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const int refused = bench::replay(db, statements);
        seconds += timer.nsecsElapsed() / 1e9;
        state.PauseTiming();
        sqlite3_close(db);
        if (refused)
            state.SkipWithError("statements refused");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["statements"] = static_cast<double>(statements.size());
    g_raw[stored] = static_cast<double>(state.iterations() * kLines) / seconds;
}
BENCHMARK(rawPatrolInserts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    bench::printRatioTable(
        "patrol import, 10,000 lines", g_ours, g_raw, "lines/s", bench::Figure::Rate,
        [](bool stored) { return stored ? "loggers stored before" : "fresh database"; });
    return 0;
}
