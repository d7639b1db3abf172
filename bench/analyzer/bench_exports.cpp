// The CSV export (mode "1") of 1,000 and 10,000 loggers with one new reading
// each, pauses scaled to nothing: through the analyzer's exporter, and
// beside it in the same run a raw baseline with the same statements through
// the SQLite C API that writes each file whole, syncs it to the disk and
// renames it into place before its logger moves, the moves of 100 files
// committed together. Prints both with their ratio.
//
// The folder is TPLUS_BENCH_DIR (a folder on the disk of the program
// directory), else the system's temporary folder.
#include "analyzer_settings.h"
#include "bench_program_dir.h"
#include "bench_reports.h"
#include "case_fold.h"
#include "connection.h"
#include "logger_exports.h"
#include "pause.h"
#include "ratio_table.h"

#include <QCoreApplication>
#include <QDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tplus;

namespace {

constexpr int kFirstDay = 39511;
std::map<long, double> g_ours, g_raw; // milliseconds per export, by logger count

// A program directory whose "t+" holds `loggers` loggers; each export round
// first gives every logger one reading later than its stored day.
class ExportFolder {
public:
    explicit ExportFolder(int loggers)
        : m_loggers(loggers), m_dir(QStringLiteral("bench_exports")) {
        QDir(m_dir.path()).mkdir("out");
        sqlite3* db = open();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = bench::prepare(
            db, "INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, nserierep, "
                "telefono, estado, nivel, dispersion, fecha) VALUES (?, ?, '0', '0', 12, "
                "'0034600', 0, 0, 0, ?)");
        for (int s = 1; s <= loggers; ++s) {
            const std::string reference = "L" + std::to_string(s);
            sqlite3_bind_int(insert, 1, s);
            sqlite3_bind_text(insert, 2, reference.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, kFirstDay);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    sqlite3* open() const {
        sqlite3* db = nullptr;
        sqlite3_open(m_dir.filePath("t+.mdb").toLocal8Bit().constData(), &db);
        sqlite3_busy_timeout(db, 10000);
        db::registerCaseFold(db); // the reference indexes are built on it
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        return db;
    }
    QString out() const { return m_dir.filePath("out"); }

    // One new reading per logger, and an empty export folder.
    void nextRound() {
        QDir out(this->out());
        for (const QString& name : out.entryList(QDir::Files))
            out.remove(name);
        ++m_round;
        sqlite3* db = open();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = bench::prepare(
            db, "INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, dispersion, "
                "estado, fecha, telefono, ecurep) VALUES (46000, ?, ?, ?, 7, 0, ?, '0034600', 12)");
        for (int s = 1; s <= m_loggers; ++s) {
            const std::string reference = "L" + std::to_string(s);
            sqlite3_bind_int(insert, 1, s);
            sqlite3_bind_text(insert, 2, reference.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 3, s % 256);
            sqlite3_bind_int(insert, 4, kFirstDay + m_round);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

private:
    int m_loggers;
    bench::BenchProgramDir m_dir;
    int m_round = 0;
};

ExportFolder& folder(int loggers) {
    static std::map<int, std::unique_ptr<ExportFolder>> folders;
    auto& slot = folders[loggers];
    if (!slot)
        slot = std::make_unique<ExportFolder>(loggers);
    return *slot;
}

void BM_Export(benchmark::State& state) {
    ExportFolder& f = folder(static_cast<int>(state.range(0)));
    auto connection = db::Connection::open(QStringLiteral("t+"));
    double total = 0;
    for (auto _ : state) {
        f.nextRound();
        analyzer::LoggerExporter exporter(*connection,
                                          analyzer::AnalyzerSettings{"1", f.out() + '/'});
        const auto start = std::chrono::steady_clock::now();
        const analyzer::ExportSummary summary = exporter.run();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count() / 1000);
        total += took.count();
        if (summary.loggersExported != state.range(0))
            state.SkipWithError("not every logger was exported");
    }
    g_ours[state.range(0)] = total / static_cast<double>(state.iterations());
}

// Writes a file whole: a temporary file, its bytes, the sync, the rename.
bool writeSynced(const std::string& path, const std::string& content) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
        ::fdatasync(fd) == 0;
    ::close(fd);
    return written && std::rename(temporary.c_str(), path.c_str()) == 0;
}

void BM_RawExport(benchmark::State& state) {
    ExportFolder& f = folder(static_cast<int>(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        f.nextRound();
        sqlite3* db = f.open();
        const std::string out = f.out().toStdString();
        const auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* loggers = bench::prepare(db, "SELECT referencia_gis, fecha FROM Tarvolin");
        sqlite3_stmt* readings = bench::prepare(
            db, "SELECT referencia_gis, fecha, nserie, nivel, dispersion, estado, telefono FROM "
                "Recepcion_Tplus WHERE tplus_fold(referencia_gis) = tplus_fold(?) AND fecha > ? "
                "ORDER BY fecha ASC");
        sqlite3_stmt* update = bench::prepare(
            db, "UPDATE Tarvolin SET estado = ?, nivel = ?, dispersion = ?, fecha = ? WHERE "
                "tplus_fold(referencia_gis) = tplus_fold(?)");
        struct Move {
            std::string reference;
            int status, level, spread, day;
        };
        std::vector<Move> pending;
        const auto commit = [&] {
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (const Move& m : pending) {
                const int values[] = {m.status, m.level, m.spread, m.day};
                for (int p = 0; p < 4; ++p)
                    sqlite3_bind_int(update, p + 1, values[p]);
                sqlite3_bind_text(update, 5, m.reference.c_str(), -1, SQLITE_STATIC);
                sqlite3_step(update);
                sqlite3_reset(update);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            pending.clear();
        };
        long files = 0;
        while (sqlite3_step(loggers) == SQLITE_ROW) {
            const std::string reference =
                reinterpret_cast<const char*>(sqlite3_column_text(loggers, 0));
            sqlite3_bind_text(readings, 1, reference.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int(readings, 2, sqlite3_column_int(loggers, 1));
            std::string content;
            Move last{reference, 0, 0, 0, 0};
            while (sqlite3_step(readings) == SQLITE_ROW) {
                const auto text = [&](int c) {
                    return std::string(
                        reinterpret_cast<const char*>(sqlite3_column_text(readings, c)));
                };
                if (content.empty())
                    content = "$Date;$Time;nivel" + text(0) + ";dispersion" + text(0) + ";estado" +
                              text(0) + "\r\n";
                last.day = sqlite3_column_int(readings, 1);
                content += std::to_string(last.day) + ';' + text(3) + ';' + text(4) + ';' +
                           text(5) + "\r\n";
                last.level = sqlite3_column_int(readings, 3);
                last.spread = sqlite3_column_int(readings, 4);
                last.status = sqlite3_column_int(readings, 5);
            }
            sqlite3_reset(readings);
            if (content.empty())
                continue;
            if (!writeSynced(out + '/' + std::to_string(++files) + ".csv", content)) {
                state.SkipWithError("cannot write an export file");
                break;
            }
            pending.push_back(last);
            if (pending.size() == 100)
                commit();
        }
        commit();
        for (sqlite3_stmt* s : {loggers, readings, update})
            sqlite3_finalize(s);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count() / 1000);
        total += took.count();
        sqlite3_close(db);
        if (files != state.range(0))
            state.SkipWithError("not every logger was exported");
    }
    g_raw[state.range(0)] = total / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(BM_Export)->Arg(1000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawExport)->Arg(1000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawExport)->Arg(10000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv(kPauseScaleVariable, "0"); // the 1 s after each logger skipped
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::printRatioTable("export mode 1", g_ours, g_raw, "ms", bench::Figure::Cost,
                           [](long loggers) { return std::to_string(loggers) + " loggers"; });
    return 0;
}
