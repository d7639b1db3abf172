// The same work on SQLite and on PostgreSQL over loopback, in one run, on
// 10,000 loggers and 1,000,000 readings: the analyzer's decode-and-store of
// one message file (a report of five records in its own transaction, and a
// group of them in one transaction, a savepoint each, as a backlog is taken) and the
// desktop manager's list fills ("All Tarvolin", "Leak", "Missed", and
// "Search" by one day). The PostgreSQL server is a private one that flushes
// every commit to disk, as SQLite does.
#include "analysis_step.h"
#include "analyzer_settings.h"
#include "bench_reports.h"
#include "connection.h"
#include "logger_lists.h"
#include "pause.h"
#include "postgres_server.h"
#include "program_start.h"
#include "provisioning.h"
#include "ratio_table.h"
#include "transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace tplus;

namespace {

constexpr int kLoggers = 10000;
constexpr int kReadings = 1000000;
constexpr int kDays = kReadings / kLoggers; // one reading per logger and day
constexpr int kFirstDay = 39000;
constexpr int kRecordsPerReport = 5;

enum Engine { kSqlite = 0, kPostgres = 1 };

// Loggers: one in two read on patrols (nserierep 0); one in ten with a leak,
// one in twenty missed; readings on kDays days.
void seedSqlite(db::Connection& c) {
    c.beginTransaction();
    for (int s = 1; s <= kLoggers; ++s)
        c.exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, nserierep, "
               "telefono, estado, nivel, dispersion, fecha) VALUES (?, ?, '0', '0', ?, '0034600', "
               "?, 0, 0, ?)",
               {s, QStringLiteral("L-%1").arg(s), s % 2 ? 12 : 0,
                s % 10 == 0 ? 1 : (s % 20 == 5 ? 2 : 0), kFirstDay + kDays - 1 - s % 3});
    for (int i = 0; i < kReadings; ++i) {
        const int serial = 1 + i % kLoggers;
        c.exec("INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, dispersion, "
               "estado, fecha, telefono, ecurep) VALUES (39600, ?, ?, ?, 7, ?, ?, '0034600', 12)",
               {serial, QStringLiteral("L-%1").arg(serial), i % 256, i % 7 == 0 ? 1 : 0,
                kFirstDay + i / kLoggers});
    }
    c.commit();
}

// The same rows, made by the server itself.
void seedPostgres(db::Connection& c) {
    c.exec(QStringLiteral(
               "INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, nserierep, telefono, "
               "estado, nivel, dispersion, fecha) SELECT s, 'L-' || s, '0', '0', CASE WHEN s % 2 "
               "= 1 THEN 12 ELSE 0 END, '0034600', CASE WHEN s % 10 = 0 THEN 1 WHEN s % 20 = 5 "
               "THEN 2 ELSE 0 END, 0, 0, %1 - s % 3 FROM generate_series(1, %2) s")
               .arg(kFirstDay + kDays - 1)
               .arg(kLoggers));
    c.exec(QStringLiteral(
               "INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, dispersion, "
               "estado, fecha, telefono, ecurep) SELECT 39600, 1 + i % %1, 'L-' || (1 + i % %1), "
               "i % 256, 7, CASE WHEN i % 7 = 0 THEN 1 ELSE 0 END, %2 + i / %1, '0034600', 12 "
               "FROM generate_series(0, %3) i")
               .arg(kLoggers)
               .arg(kFirstDay)
               .arg(kReadings - 1));
    c.exec(QStringLiteral("ANALYZE"));
}

// Both databases, made once for the run.
class Engines {
public:
    Engines() {
        const QString home = m_dir.path();
        qputenv("TPLUS_HOME", home.toLocal8Bit());
        QElapsedTimer timer;
        timer.start();
        m_server = std::make_unique<test::PostgresServer>(QString(), true);
        if (!m_server->error().isEmpty()) {
            std::fprintf(stderr, "%s\n", m_server->error().toLocal8Bit().constData());
            std::exit(1);
        }
        QFile ini(m_dir.filePath("databases.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write((m_server->aliasLine("t+it") + "\n").toLocal8Bit());
        ini.close();
        for (const auto& r : db::provisionAll({}))
            if (r.outcome != db::ProvisionOutcome::Created) {
                std::fprintf(stderr, "%s: %s\n", r.target.toLocal8Bit().constData(),
                             r.message.toLocal8Bit().constData());
                std::exit(1);
            }
        m_connections[kSqlite] = db::Connection::open(QStringLiteral("t+"));
        m_connections[kPostgres] = db::Connection::open(QStringLiteral("t+it"));
        seedSqlite(*m_connections[kSqlite]);
        seedPostgres(*m_connections[kPostgres]);
        std::fprintf(stderr, "seeded %d loggers and %d readings on both engines in %.1f s\n",
                     kLoggers, kReadings, timer.elapsed() / 1000.0);
    }
    db::Connection& connection(int engine) { return *m_connections[engine]; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<test::PostgresServer> m_server;
    std::unique_ptr<db::Connection> m_connections[2];
};

Engines& engines() {
    static Engines made;
    return made;
}

QString reportFor(int first) {
    return bench::reportFor(first, kLoggers, kRecordsPerReport);
}

// Milliseconds a message file, by engine and work, for the table at the end.
std::map<std::string, double> g_fileMs[2];

void noteFileMs(benchmark::State& state, const std::string& work, double seconds, double files) {
    g_fileMs[state.range(0)][work] = seconds * 1000 / files;
}

void setLabel(benchmark::State& state) {
    state.SetLabel(state.range(0) == kSqlite ? "sqlite" : "postgresql");
}

void BM_StoreMessageFile(benchmark::State& state) {
    db::Connection& c = engines().connection(static_cast<int>(state.range(0)));
    analyzer::AnalysisStep step(c);
    step.setPhoneNumber(QStringLiteral("0034600"));
    int i = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        db::Transaction file(c);
        const analyzer::AnalysisOutcome outcome =
            step.analyse(reportFor(1 + (i++ * 7919) % kLoggers));
        file.commit();
        benchmark::DoNotOptimize(outcome.records.size());
    }
    noteFileMs(state, "a message file in its transaction", timer.nsecsElapsed() / 1e9,
               static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kRecordsPerReport);
    setLabel(state);
}

// The same files as a backlog takes them: a group of files in one
// transaction, each file in a savepoint of its own on SQLite.
void BM_StoreGroupOfFiles(benchmark::State& state) {
    db::Connection& c = engines().connection(static_cast<int>(state.range(0)));
    analyzer::AnalysisStep step(c);
    step.setPhoneNumber(QStringLiteral("0034600"));
    const int files = analyzer::kDefaultGroupFiles;
    int i = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        db::Transaction group(c);
        for (int k = 0; k < files; ++k) {
            db::Transaction file(c, db::Transaction::Nested::EndsTheLarger);
            const analyzer::AnalysisOutcome outcome =
                step.analyse(reportFor(1 + (i++ * 7919) % kLoggers));
            file.commit();
            benchmark::DoNotOptimize(outcome.records.size());
        }
        group.commit();
    }
    noteFileMs(state, "a message file in a group of 100", timer.nsecsElapsed() / 1e9,
               static_cast<double>(state.iterations() * files));
    state.SetItemsProcessed(state.iterations() * files * kRecordsPerReport);
    state.counters["per_file"] =
        benchmark::Counter(static_cast<double>(state.iterations() * files),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    setLabel(state);
}

void BM_AllTarvolin(benchmark::State& state) {
    db::Connection& c = engines().connection(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(db::allLoggerReferences(c).size());
    setLabel(state);
}

void BM_Leak(benchmark::State& state) {
    db::Connection& c = engines().connection(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(db::leakLoggerReferences(c, db::latestPatrolDay(c)).size());
    setLabel(state);
}

void BM_Missed(benchmark::State& state) {
    db::Connection& c = engines().connection(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(db::missedLoggerReferences(c, db::latestPatrolDay(c)).size());
    setLabel(state);
}

void BM_SearchByDay(benchmark::State& state) {
    db::Connection& c = engines().connection(static_cast<int>(state.range(0)));
    int day = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            db::readingReferences(c, {kFirstDay + (day++ * 37) % kDays, std::nullopt}, false)
                .size());
    setLabel(state);
}

} // namespace

BENCHMARK(BM_StoreMessageFile)->Arg(kSqlite)->Arg(kPostgres)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreGroupOfFiles)->Arg(kSqlite)->Arg(kPostgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTarvolin)->Arg(kSqlite)->Arg(kPostgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Leak)->Arg(kSqlite)->Arg(kPostgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Missed)->Arg(kSqlite)->Arg(kPostgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchByDay)->Arg(kSqlite)->Arg(kPostgres)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setPauseFunction([](int) {});
    setProgramStarter([](const ProgramStartRequest&) { return true; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // PostgreSQL as "ours" and SQLite as the baseline: the ratio is the server's cost.
    bench::printRatioTable("engines: PostgreSQL / SQLite", g_fileMs[kPostgres], g_fileMs[kSqlite],
                           "ms", bench::Figure::Cost, [](const std::string& work) { return work; });
    return 0;
}
