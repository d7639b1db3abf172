// The analysis step's rate of logger records decoded and stored on a database
// of 10,000 loggers and 1,000,000 readings, against the same statements run
// through the raw SQLite C API in the same run; and the lookup of a logger's
// newest reading day at 10^4 and 10^6 readings.
#include "analysis_step.h"
#include "bench_reports.h"
#include "case_fold.h"
#include "connection.h"
#include "pause.h"
#include "program_start.h"
#include "provisioning.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>

using namespace tplus;

namespace {

constexpr int kLoggers = 10000;
constexpr int kRecordsPerReport = 5;
double g_stepRate = 0, g_rawRate = 0;

// A program directory whose "t+" holds kLoggers loggers and `readings` readings.
class SeededDatabase {
public:
    explicit SeededDatabase(int readings) {
        qputenv("TPLUS_HOME", m_dir.path().toLocal8Bit());
        db::provisionAll({});
        QElapsedTimer timer;
        timer.start();
        auto c = db::Connection::open(QStringLiteral("t+"));
        c->beginTransaction();
        for (int s = 1; s <= kLoggers; ++s)
            c->exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, nserierep, "
                    "telefono, estado, nivel, dispersion, fecha) "
                    "VALUES (?, ?, '0', '0', 12, '0034600', 0, 0, 0, 39000)",
                    {s, QString::number(s)});
        for (int i = 0; i < readings; ++i) {
            const int serial = 1 + i % kLoggers;
            c->exec("INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, dispersion, "
                    "estado, fecha, telefono, ecurep) VALUES (39600, ?, ?, ?, 7, 0, ?, "
                    "'0034600', 12)",
                    {serial, QString::number(serial), i % 256, 38000 + i / kLoggers});
        }
        c->commit();
        std::fprintf(stderr, "seeded %d loggers and %d readings in %.1f s\n", kLoggers, readings,
                     timer.elapsed() / 1000.0);
    }
    QString file() const { return m_dir.filePath("t+.mdb"); }
    void select() const { qputenv("TPLUS_HOME", m_dir.path().toLocal8Bit()); }

private:
    QTemporaryDir m_dir;
};

SeededDatabase& database(int readings) {
    static std::map<int, std::unique_ptr<SeededDatabase>> databases;
    auto& slot = databases[readings];
    if (!slot)
        slot = std::make_unique<SeededDatabase>(readings);
    slot->select();
    return *slot;
}

QString reportFor(int first) {
    return tplus::bench::reportFor(first, kLoggers, kRecordsPerReport);
}

int spreadSerial(int i) {
    return 1 + (i * 7919) % kLoggers;
}

void BM_AnalysisStep(benchmark::State& state) {
    database(1000000);
    auto c = db::Connection::open(QStringLiteral("t+"));
    analyzer::AnalysisStep step(*c);
    step.setPhoneNumber(QStringLiteral("0034600"));
    int i = 0;
    for (auto _ : state) {
        const analyzer::AnalysisOutcome outcome = step.analyse(reportFor(spreadSerial(i++)));
        benchmark::DoNotOptimize(outcome.records.size());
    }
    state.SetItemsProcessed(state.iterations() * kRecordsPerReport);
}

// The statements the analysis step runs for one record, decoding aside.
void BM_RawSqliteRecord(benchmark::State& state) {
    const SeededDatabase& seeded = database(1000000);
    sqlite3* db = nullptr;
    sqlite3_open(seeded.file().toLocal8Bit().constData(), &db);
    sqlite3_busy_timeout(db, 10000);
    // The indexes of the references are built on the case fold.
    tplus::db::registerCaseFold(db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    {
        tplus::bench::RawRecordStatements statements(db);
        int i = 0;
        for (auto _ : state) {
            const int first = spreadSerial(i++);
            for (int k = 0; k < kRecordsPerReport; ++k)
                statements.store(1 + (first + k) % kLoggers, 1, 100, 20, 39512, "0034600");
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecordsPerReport);
    sqlite3_close(db);
}

// The lookup of step 11 through our layer, on 10^4 and 10^6 readings.
void BM_NewestReadingDay(benchmark::State& state) {
    database(static_cast<int>(state.range(0)));
    auto c = db::Connection::open(QStringLiteral("t+"));
    int i = 0;
    for (auto _ : state) {
        const QVariant day = c->scalar(
            "SELECT fecha FROM Recepcion_Tplus WHERE nserie = ? ORDER BY fecha DESC LIMIT 1",
            {spreadSerial(i++)});
        benchmark::DoNotOptimize(day.toInt());
    }
    state.SetItemsProcessed(state.iterations());
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (items == run.counters.end())
                continue;
            if (run.benchmark_name().find("AnalysisStep") != std::string::npos)
                g_stepRate = items->second;
            else if (run.benchmark_name().find("RawSqliteRecord") != std::string::npos)
                g_rawRate = items->second;
        }
    }
};

} // namespace

BENCHMARK(BM_AnalysisStep)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSqliteRecord)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewestReadingDay)
    ->Arg(10000)
    ->Arg(1000000)
    ->Iterations(20000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setPauseFunction([](int) {});
    setProgramStarter([](const ProgramStartRequest&) { return true; });
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_stepRate > 0 && g_rawRate > 0)
        std::printf("records per second: analysis step %.0f, raw SQLite %.0f, raw/step %.2fx\n",
                    g_stepRate, g_rawRate, g_rawRate / g_stepRate);
    return 0;
}
