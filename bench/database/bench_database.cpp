// Stores readings and makes three lookups by serial per reading (the logger,
// its stored day, its newest reading day), once through our
// connection layer and once through the raw SQLite C API with the same
// settings (WAL, busy time-out, every statement committed on its own).
// Prints both rates and their ratio.
#include "connection.h"
#include "provisioning.h"
#include "raw_sqlite.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

using namespace tplus;

namespace {

constexpr int kLoggers = 200;
double g_layerRate = 0, g_rawRate = 0;

struct Folder {
    QTemporaryDir dir;
    Folder() {
        qputenv("TPLUS_HOME", dir.path().toLocal8Bit());
        db::provisionAll({});
        auto c = db::Connection::open(QStringLiteral("t+"));
        c->beginTransaction();
        for (int i = 1; i <= kLoggers; ++i)
            c->exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, nserierep, "
                    "estado, nivel, dispersion, fecha) VALUES (?, ?, '0', '0', 1, 0, 0, 0, 39000)",
                    {i, QString::number(i)});
        c->commit();
    }
    QString file() const { return dir.filePath("t+.mdb"); }
};

void BM_OurLayer(benchmark::State& state) {
    Folder folder;
    auto c = db::Connection::open(QStringLiteral("t+"));
    int i = 0;
    for (auto _ : state) {
        const int serial = 1 + i % kLoggers;
        c->exec(
            "INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, dispersion, estado, "
            "fecha, telefono, ecurep) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {39512, serial, QString::number(serial), i % 256, 7, 0, 39000 + i, "999", 1});
        benchmark::DoNotOptimize(
            c->query("SELECT n FROM Tarvolin WHERE nserie = ?", {serial}).recordCount());
        benchmark::DoNotOptimize(
            c->scalar("SELECT fecha FROM Tarvolin WHERE nserie = ?", {serial}).toInt());
        benchmark::DoNotOptimize(
            c->scalar(
                 "SELECT fecha FROM Recepcion_Tplus WHERE nserie = ? ORDER BY fecha DESC LIMIT 1",
                 {serial})
                .toInt());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RawSqlite(benchmark::State& state) {
    Folder folder;
    sqlite3* db = bench::openRaw(folder.file());
    using bench::prepare;
    sqlite3_stmt* insert =
        prepare(db, "INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, "
                    "dispersion, estado, fecha, telefono, ecurep) VALUES "
                    "(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* byRow = prepare(db, "SELECT n FROM Tarvolin WHERE nserie = ?");
    sqlite3_stmt* stored = prepare(db, "SELECT fecha FROM Tarvolin WHERE nserie = ?");
    sqlite3_stmt* newest = prepare(
        db, "SELECT fecha FROM Recepcion_Tplus WHERE nserie = ? ORDER BY fecha DESC LIMIT 1");
    int i = 0;
    for (auto _ : state) {
        const int serial = 1 + i % kLoggers;
        const QByteArray ref = QByteArray::number(serial);
        sqlite3_bind_int(insert, 1, 39512);
        sqlite3_bind_int(insert, 2, serial);
        sqlite3_bind_text(insert, 3, ref.constData(), static_cast<int>(ref.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, i % 256);
        sqlite3_bind_int(insert, 5, 7);
        sqlite3_bind_int(insert, 6, 0);
        sqlite3_bind_int(insert, 7, 39000 + i);
        sqlite3_bind_text(insert, 8, "999", 3, SQLITE_STATIC);
        sqlite3_bind_int(insert, 9, 1);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        for (sqlite3_stmt* s : {byRow, stored, newest}) {
            sqlite3_bind_int(s, 1, serial);
            while (sqlite3_step(s) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_int(s, 0));
            sqlite3_reset(s);
        }
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    for (sqlite3_stmt* s : {insert, byRow, stored, newest})
        sqlite3_finalize(s);
    sqlite3_close(db);
}

// Collects the two rates to print their ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const double rate =
                benchmark::GetTimeUnitMultiplier(run.time_unit) / run.GetAdjustedRealTime();
            if (run.benchmark_name().find("OurLayer") != std::string::npos)
                g_layerRate = rate;
            else if (run.benchmark_name().find("RawSqlite") != std::string::npos)
                g_rawRate = rate;
        }
    }
};

} // namespace

BENCHMARK(BM_OurLayer)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSqlite)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_layerRate > 0 && g_rawRate > 0)
        std::printf("readings per second: our layer %.0f, raw SQLite %.0f, raw/ours %.2fx\n",
                    g_layerRate, g_rawRate, g_rawRate / g_layerRate);
    return 0;
}
