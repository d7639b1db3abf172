// The analysis step's decode-and-store of logger records on a database of
// 10,000 loggers and 10^4, 10^6 and 10^7 readings, each beside the same
// statements in the same transaction shape (one transaction per record)
// through the raw SQLite C API in the same run; and the lookup of a
// logger's newest reading day at each size. Prints the cost per record of
// both and their ratio at each size.
//
// Each database is seeded in one transaction through prepared statements,
// the schema's indexes made after the rows. With TPLUS_BENCH_DIR set, the
// seeded databases are kept there and used again by the next run when their
// schema and contents are still what was seeded: the rows a run adds are
// taken out, and the loggers' latest values put back, at its end.
#include "analysis_step.h"
#include "bench_reports.h"
#include "connection.h"
#include "pause.h"
#include "program_start.h"
#include "provisioning.h"
#include "ratio_table.h"
#include "raw_sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace tplus;
using bench::run;

namespace {

constexpr int kLoggers = 10000;
constexpr int kRecordsPerReport = 5;
constexpr long kSizes[] = {10000, 1000000, 10000000};
std::map<long, double> g_stepPerRecord, g_rawPerRecord; // microseconds, by readings

// The schema, the row count of every table and the sums of the loggers'
// latest values: what a kept database must still hold to be used again.
std::string contents(sqlite3* db, bool withCounts) {
    std::string text;
    for (const std::string& sql :
         bench::textColumn(db, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name "
                               "NOT LIKE 'sqlite_stat%' ORDER BY name"))
        text += sql + "\n";
    if (!withCounts)
        return text;
    for (const std::string& table :
         bench::textColumn(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
        text += table + " " +
                bench::textColumn(db, ("SELECT count(*) FROM \"" + table + "\"").c_str()).at(0) +
                "\n";
    return text + bench::textColumn(db, "SELECT sum(estado) || ' ' || sum(nivel) || ' ' || "
                                        "sum(dispersion) || ' ' || sum(fecha) FROM Tarvolin")
                      .at(0);
}

// The schema that provisioning makes today.
std::string provisionedSchema() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t+.mdb"));
    db::provision(file);
    sqlite3* db = bench::openRaw(file);
    const std::string schema = contents(db, false);
    sqlite3_close(db);
    return schema;
}

void seed(sqlite3* db, long readings) {
    run(db, "PRAGMA journal_mode=MEMORY"); // no write-ahead copy of the whole seed
    run(db, "PRAGMA synchronous=OFF");
    const std::vector<std::string> indexes = bench::dropIndexes(db);
    run(db, "BEGIN");
    sqlite3_stmt* logger = bench::prepare(
        db, "INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, nserierep, telefono, "
            "estado, nivel, dispersion, fecha) VALUES (?, ?, '0', '0', 12, '0034600', 0, 0, 0, "
            "39000)");
    for (int s = 1; s <= kLoggers; ++s) {
        const std::string reference = std::to_string(s);
        sqlite3_bind_int(logger, 1, s);
        sqlite3_bind_text(logger, 2, reference.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(logger);
        sqlite3_reset(logger);
    }
    sqlite3_finalize(logger);
    sqlite3_stmt* reading = bench::prepare(
        db, "INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, dispersion, estado, "
            "fecha, telefono, ecurep) VALUES (39600, ?, ?, ?, 7, 0, ?, '0034600', 12)");
    for (long i = 0; i < readings; ++i) {
        const int serial = 1 + static_cast<int>(i % kLoggers);
        const std::string reference = std::to_string(serial);
        sqlite3_bind_int(reading, 1, serial);
        sqlite3_bind_text(reading, 2, reference.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(reading, 3, static_cast<int>(i % 256));
        sqlite3_bind_int(reading, 4, 38000 + static_cast<int>(i / kLoggers));
        sqlite3_step(reading);
        sqlite3_reset(reading);
    }
    sqlite3_finalize(reading);
    bench::makeIndexes(db, indexes);
    run(db, "COMMIT");
    run(db, "ANALYZE");
    run(db, "PRAGMA journal_mode=WAL");
}

// A program directory whose "t+" holds kLoggers loggers and `readings` readings.
class SeededDatabase {
public:
    explicit SeededDatabase(long readings) : m_readings(readings) {
        const QString kept = qEnvironmentVariable("TPLUS_BENCH_DIR");
        if (kept.isEmpty()) {
            m_temporary.emplace();
            m_path = m_temporary->path();
        } else {
            m_path = kept + QStringLiteral("/bench_analyzer-%1").arg(readings);
        }
        qputenv("TPLUS_HOME", m_path.toLocal8Bit());
        QElapsedTimer timer;
        timer.start();
        if (keptStillHolds()) {
            std::fprintf(stderr, "using the database seeded before in %s\n", qPrintable(m_path));
            return;
        }
        QDir(m_path).removeRecursively();
        QDir().mkpath(m_path);
        db::provisionAll({});
        sqlite3* db = bench::openRaw(file());
        seed(db, readings);
        writeSummary(contents(db, true));
        sqlite3_close(db);
        std::fprintf(stderr, "seeded %d loggers and %ld readings in %.1f s\n", kLoggers, readings,
                     timer.elapsed() / 1000.0);
    }
    ~SeededDatabase() {
        if (m_temporary)
            return;
        // Back to the seed, so that the next run may use it again.
        sqlite3* db = bench::openRaw(file());
        run(db,
            ("DELETE FROM Recepcion_Tplus WHERE rowid > " + std::to_string(m_readings)).c_str());
        run(db, "UPDATE Tarvolin SET estado = 0, nivel = 0, dispersion = 0, fecha = 39000");
        sqlite3_close(db);
    }
    SeededDatabase(const SeededDatabase&) = delete;
    SeededDatabase& operator=(const SeededDatabase&) = delete;

    QString file() const { return m_path + QStringLiteral("/t+.mdb"); }
    void select() const { qputenv("TPLUS_HOME", m_path.toLocal8Bit()); }

private:
    QString summaryFile() const { return m_path + QStringLiteral("/seed.txt"); }
    void writeSummary(const std::string& text) const {
        QFile summary(summaryFile());
        if (summary.open(QIODevice::WriteOnly))
            summary.write(text.c_str());
    }
    bool keptStillHolds() const {
        QFile summary(summaryFile());
        if (m_temporary || !QFile::exists(file()) || !summary.open(QIODevice::ReadOnly))
            return false;
        sqlite3* db = bench::openRaw(file());
        const std::string now = contents(db, true);
        sqlite3_close(db);
        return summary.readAll().toStdString() == now &&
               now.compare(0, provisionedSchema().size(), provisionedSchema()) == 0;
    }

    long m_readings;
    std::optional<QTemporaryDir> m_temporary;
    QString m_path;
};

SeededDatabase& database(long readings) {
    static std::map<long, std::unique_ptr<SeededDatabase>> databases;
    auto& slot = databases[readings];
    if (!slot) {
        slot = std::make_unique<SeededDatabase>(readings);
        // Both sides then start on the same warm pages: the whole file read once.
        QFile file(slot->file());
        if (file.open(QIODevice::ReadOnly))
            while (!file.read(1 << 20).isEmpty()) {
            }
    }
    slot->select();
    return *slot;
}

QString reportFor(int first) {
    return bench::reportFor(first, kLoggers, kRecordsPerReport);
}

int spreadSerial(int i) {
    return 1 + (i * 7919) % kLoggers;
}

double microsecondsPerRecord(const benchmark::State& state, double seconds) {
    return seconds * 1e6 / static_cast<double>(state.iterations() * kRecordsPerReport);
}

void analysisStep(benchmark::State& state) {
    const long readings = state.range(0);
    database(readings);
    auto c = db::Connection::open(QStringLiteral("t+"));
    analyzer::AnalysisStep step(*c);
    step.setPhoneNumber(QStringLiteral("0034600"));
    int i = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const analyzer::AnalysisOutcome outcome = step.analyse(reportFor(spreadSerial(i++)));
        benchmark::DoNotOptimize(outcome.records.size());
    }
    g_stepPerRecord[readings] = microsecondsPerRecord(state, timer.nsecsElapsed() / 1e9);
    state.SetItemsProcessed(state.iterations() * kRecordsPerReport);
}

// The statements the analysis step runs for one record, each record in its
// transaction; decoding aside.
void rawSqliteRecord(benchmark::State& state) {
    const long readings = state.range(0);
    sqlite3* db = bench::openRaw(database(readings).file());
    sqlite3_stmt* begin = bench::prepare(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* commit = bench::prepare(db, "COMMIT");
    QElapsedTimer timer;
    {
        bench::RawRecordStatements statements(db);
        int i = 0;
        timer.start();
        for (auto _ : state) {
            const int first = spreadSerial(i++);
            for (int k = 0; k < kRecordsPerReport; ++k) {
                sqlite3_step(begin);
                sqlite3_reset(begin);
                statements.store(1 + (first + k) % kLoggers, 1, 100, 20, 39512, "0034600");
                sqlite3_step(commit);
                sqlite3_reset(commit);
            }
        }
    }
    g_rawPerRecord[readings] = microsecondsPerRecord(state, timer.nsecsElapsed() / 1e9);
    state.SetItemsProcessed(state.iterations() * kRecordsPerReport);
    sqlite3_finalize(begin);
    sqlite3_finalize(commit);
    sqlite3_close(db);
}

// The lookup of step 11 through our layer.
void newestReadingDay(benchmark::State& state) {
    database(state.range(0));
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setPauseFunction([](int) {});
    setProgramStarter([](const ProgramStartRequest&) { return true; });
    // Size by size, ours and raw side by side.
    for (const long readings : kSizes) {
        benchmark::RegisterBenchmark("analysisStep", analysisStep)
            ->Arg(readings)
            ->Iterations(2000)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("rawSqliteRecord", rawSqliteRecord)
            ->Arg(readings)
            ->Iterations(2000)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("newestReadingDay", newestReadingDay)
            ->Arg(readings)
            ->Iterations(20000)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::printRatioTable("analysis step, 10,000 loggers", g_stepPerRecord, g_rawPerRecord,
                           "µs/record", bench::Figure::Cost,
                           [](long readings) { return std::to_string(readings) + " readings"; });
    return 0;
}
