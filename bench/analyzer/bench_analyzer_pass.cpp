// The analyzer's whole pass over a folder of 100, 1,000 and 10,000 message
// files of three records each: listing, reading, analysing into "t+",
// deleting, and the window's message list and memos, with the fixed pauses
// scaled to nothing (TPLUS_PAUSE_SCALE=0), so the files are committed in
// groups. Beside it, in the same run, a raw baseline that lists the folder
// once, reads each file, decodes its records by hand, runs the same
// statements through the SQLite C API in one transaction per file (and, for
// the backlog of 10,000, in the same groups as ours) and deletes the file;
// and the disk's floor for the backlog: the reads, one synced 4 KiB write a
// group and the deletions. The 10,000 files are measured in rounds, the
// sides interleaved. Prints the cost per record of each side and the ratios.
//
// The folder is TPLUS_BENCH_DIR (a folder on the disk of the program
// directory), else the system's temporary folder.
#include "analyzer_settings.h"
#include "analyzer_window.h"
#include "bench_program_dir.h"
#include "bench_reports.h"
#include "case_fold.h"
#include "connection.h"
#include "pause.h"
#include "platform_noise.h"
#include "program_start.h"
#include "ratio_table.h"
#include "vesk_program.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tplus;

namespace {

constexpr int kLoggers = 1000;
constexpr int kRecordsPerFile = 3;
constexpr int kBacklog = 10000;
constexpr int kBacklogRounds = 5;
std::map<long, double> g_ourPerRecord, g_rawPerRecord; // microseconds, by file count
// The backlog's rounds: seconds for the whole backlog, by side.
std::map<std::string, std::vector<double>> g_backlog;

// A program directory whose "t+" holds kLoggers loggers.
class PassFolder {
public:
    PassFolder() : m_dir(QStringLiteral("bench_analyzer_pass")) {
        auto c = db::Connection::open(QStringLiteral("t+"));
        c->beginTransaction();
        for (int s = 1; s <= kLoggers; ++s)
            c->exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, nserierep, "
                    "telefono, estado, nivel, dispersion, fecha) "
                    "VALUES (?, ?, '0', '0', 12, '0034600', 0, 0, 0, 39000)",
                    {s, QString::number(s)});
        c->commit();
        setGroupFiles(analyzer::kDefaultGroupFiles);
    }
    // No export (the pass alone); files a group.
    void setGroupFiles(int files) {
        QFile settings(m_dir.filePath("vesk.ini"));
        settings.open(QIODevice::WriteOnly);
        settings.write("\r\n\r\n\r\n\r\n" + QByteArray::number(files) + "\r\n");
    }
    QString path() const { return m_dir.path(); }
    // One listing of the message files, in name order.
    std::vector<std::string> messageFileNames() const {
        std::vector<std::string> names;
        for (const QString& name : QDir(path()).entryList({"*.vesk"}, QDir::Files))
            names.push_back(name.toStdString());
        std::sort(names.begin(), names.end());
        return names;
    }
    QString database() const { return m_dir.filePath("t+.mdb"); }
    qint64 readings() const {
        return db::Connection::open(QStringLiteral("t+"))
            ->scalar("SELECT count(*) FROM Recepcion_Tplus")
            .toLongLong();
    }

    // count message files of kRecordsPerFile records, written as the gateway
    // leaves them (header line, text line).
    void writeMessageFiles(int count) {
        for (int i = 0; i < count; ++i) {
            // Names never come back: the ledger would take one as stored.
            const QByteArray name =
                QStringLiteral("4%1,5.vesk").arg(m_files++, 7, 10, QLatin1Char('0')).toLatin1();
            QFile file(m_dir.filePath(QString::fromLatin1(name)));
            file.open(QIODevice::WriteOnly);
            // Its own position on the SIM: no two files share a content.
            file.write("+CMGL: " + QByteArray::number(m_files) +
                       ",\"REC UNREAD\",\"+0034600\",,\"08/05/07,08:40:12+08\"\r\n");
            file.write(bench::reportFor(m_next, kLoggers, kRecordsPerFile).toLatin1() + "\r\n");
            m_next = (m_next + kRecordsPerFile) % kLoggers;
        }
    }

private:
    bench::BenchProgramDir m_dir;
    int m_next = 0;
    int m_files = 0;
};

PassFolder& folder() {
    static PassFolder value;
    return value;
}

void perRecord(benchmark::State& state, std::map<long, double>& into, double seconds) {
    const double records =
        static_cast<double>(state.iterations()) * state.range(0) * kRecordsPerFile;
    state.SetItemsProcessed(static_cast<int64_t>(records));
    state.counters["us_per_record"] = seconds * 1e6 / records;
    into[state.range(0)] = seconds * 1e6 / records;
}

// A backlog round's time, under the side's name.
void backlogRound(benchmark::State& state, const char* side, double seconds) {
    if (state.range(0) == kBacklog)
        g_backlog[side].push_back(seconds);
}

// Arguments: the files, the files a group (1: a transaction each).
void BM_AnalyzerPass(benchmark::State& state) {
    PassFolder& f = folder();
    f.setGroupFiles(static_cast<int>(state.range(1)));
    double seconds = 0;
    for (auto _ : state) {
        f.writeMessageFiles(static_cast<int>(state.range(0)));
        const qint64 before = f.readings();
        analyzer::VeskProgram program;
        program.readSettings();
        analyzer::TForm1 window(program);
        window.hideTimer().stop();
        window.show();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        program.runPass();
        QApplication::processEvents(); // the lists and memos laid out and painted
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        seconds += took.count();
        if (!QDir(f.path()).entryList({"*.vesk"}, QDir::Files).isEmpty())
            state.SkipWithError("message files left after the pass");
        if (f.readings() - before != state.range(0) * kRecordsPerFile)
            state.SkipWithError("readings not stored by the pass");
    }
    if (state.range(1) > 1)
        perRecord(state, g_ourPerRecord, seconds);
    backlogRound(state, state.range(1) > 1 ? "ours" : "ours, a transaction a file", seconds);
}

int hexField(const char* text, int width) {
    char field[8] = {};
    std::memcpy(field, text, static_cast<size_t>(width));
    return static_cast<int>(std::strtol(field, nullptr, 16));
}

// The same work without our layers: one listing, plain reads, a decoder of
// fixed offsets and prepared statements in one transaction per file.
void BM_RawPass(benchmark::State& state) {
    PassFolder& f = folder();
    sqlite3* db = nullptr;
    sqlite3_open(f.database().toLocal8Bit().constData(), &db);
    sqlite3_busy_timeout(db, 10000);
    db::registerCaseFold(db); // the reference indexes are built on it
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    const int epoch = static_cast<int>(QDate(1899, 12, 30).toJulianDay());
    double seconds = 0;
    {
        bench::RawRecordStatements statements(db);
        sqlite3_stmt* seen = bench::prepare(db, "SELECT size FROM processed_files WHERE "
                                                "content_hash = ? AND size = ?");
        sqlite3_stmt* record =
            bench::prepare(db, "INSERT INTO processed_files (name, size, content_hash, "
                               "stored_day) VALUES (?, ?, ?, ?)");
        const std::string dir = f.path().toStdString();
        for (auto _ : state) {
            f.writeMessageFiles(static_cast<int>(state.range(0)));
            const auto start = std::chrono::steady_clock::now();
            const std::vector<std::string> names = f.messageFileNames();
            const int group = static_cast<int>(state.range(1));
            std::vector<std::string> done; // deleted once their group committed
            for (const std::string& name : names) {
                const std::string path = dir + '/' + name;
                std::FILE* file = std::fopen(path.c_str(), "rb");
                char content[1024] = {};
                const size_t size = file ? std::fread(content, 1, sizeof content - 1, file) : 0;
                if (file)
                    std::fclose(file);
                const char* text = std::strchr(content, '\n');
                if (size == 0 || !text) {
                    state.SkipWithError("cannot read a message file");
                    break;
                }
                ++text;
                char phone[32] = {};
                if (const char* at = std::strstr(content, "READ\",\""))
                    std::sscanf(at + 8, "%31[^\"]", phone);
                // The ledger: a file stored once is never stored again.
                const QByteArray hash =
                    QCryptographicHash::hash(QByteArray::fromRawData(content, int(size)),
                                             QCryptographicHash::Sha256)
                        .toHex();
                sqlite3_bind_text(seen, 1, hash.constData(), -1, SQLITE_STATIC);
                sqlite3_bind_int64(seen, 2, static_cast<sqlite3_int64>(size));
                sqlite3_bind_text(record, 1, name.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int64(record, 2, static_cast<sqlite3_int64>(size));
                sqlite3_bind_text(record, 3, hash.constData(), -1, SQLITE_STATIC);
                sqlite3_bind_int(record, 4, 46000);
                const bool stored = sqlite3_step(seen) == SQLITE_ROW;
                sqlite3_reset(seen);
                if (stored)
                    state.SkipWithError("a message file seen as stored");
                const int count = hexField(text + 9, 2);
                if (done.empty())
                    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
                for (int k = 0; k < count; ++k) {
                    const char* r = text + 11 + 27 * k;
                    // ",00", serial low, status, level, spread, serial high,
                    // signal, then year, month and day.
                    const int serial = (hexField(r + 13, 2) << 16) | hexField(r + 3, 4);
                    const QDate date(2000 + hexField(r + 17, 2), hexField(r + 19, 2),
                                     hexField(r + 21, 2));
                    const int day = static_cast<int>(date.toJulianDay()) - epoch;
                    statements.store(serial, hexField(r + 7, 2) >> 7, hexField(r + 9, 2),
                                     hexField(r + 11, 2), day, phone);
                }
                sqlite3_step(record);
                sqlite3_reset(record);
                done.push_back(path);
                if (static_cast<int>(done.size()) >= group || name == names.back()) {
                    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                    for (const std::string& stored : done)
                        std::remove(stored.c_str());
                    done.clear();
                }
            }
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            state.SetIterationTime(took.count());
            seconds += took.count();
        }
        sqlite3_finalize(seen);
        sqlite3_finalize(record);
    }
    sqlite3_close(db);
    if (state.range(1) == 1)
        perRecord(state, g_rawPerRecord, seconds);
    backlogRound(state, state.range(1) == 1 ? "raw, a transaction a file" : "raw, in groups",
                 seconds);
}

// What the disk must do for a backlog at the least: list and read every
// file, one synced write of a page a group (its commit), delete the files.
void BM_DiskFloor(benchmark::State& state) {
    PassFolder& f = folder();
    const std::string dir = f.path().toStdString();
    const std::string commitFile = dir + "/floor.commit";
    const int commit = ::open(commitFile.c_str(), O_WRONLY | O_CREAT, 0600);
    char page[4096] = {};
    const int group = static_cast<int>(state.range(1));
    for (auto _ : state) {
        f.writeMessageFiles(static_cast<int>(state.range(0)));
        const auto start = std::chrono::steady_clock::now();
        const std::vector<std::string> names = f.messageFileNames();
        std::vector<std::string> done;
        for (const std::string& name : names) {
            const std::string path = dir + '/' + name;
            char content[1024];
            const int file = ::open(path.c_str(), O_RDONLY);
            if (file < 0 || ::read(file, content, sizeof content) <= 0)
                state.SkipWithError("cannot read a message file");
            if (file >= 0)
                ::close(file);
            done.push_back(path);
            if (static_cast<int>(done.size()) >= group || name == names.back()) {
                if (::pwrite(commit, page, sizeof page, 0) != sizeof page || ::fdatasync(commit))
                    state.SkipWithError("cannot write the commit page");
                for (const std::string& read : done)
                    ::unlink(read.c_str());
                done.clear();
            }
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        backlogRound(state, "disk floor", took.count());
    }
    ::close(commit);
    ::unlink(commitFile.c_str());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each side's median and range over the rounds, and the ratios of ours to
// the others, round by round.
void printBacklogTable() {
    const auto ours = g_backlog.find("ours");
    if (ours == g_backlog.end())
        return;
    std::printf("\n| backlog of %d files, %d rounds | median | range | ours / it (median, range) |"
                "\n|---|---|---|---|\n",
                kBacklog, static_cast<int>(ours->second.size()));
    for (const auto& [side, rounds] : g_backlog) {
        std::vector<double> ratios;
        for (size_t i = 0; i < rounds.size() && i < ours->second.size(); ++i)
            ratios.push_back(ours->second[i] / rounds[i]);
        std::printf("| %s | %.2f s | %.2f-%.2f s | %.2fx (%.2f-%.2f) |\n", side.c_str(),
                    median(rounds), *std::min_element(rounds.begin(), rounds.end()),
                    *std::max_element(rounds.begin(), rounds.end()), median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
    }
}

constexpr int kGroup = analyzer::kDefaultGroupFiles;

BENCHMARK(BM_AnalyzerPass)
    ->Args({100, kGroup})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPass)
    ->Args({100, 1})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzerPass)
    ->Args({1000, kGroup})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawPass)
    ->Args({1000, 1})
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The backlog: the sides one after the other in each round.
void backlogBenchmark(const char* name, void (*bench)(benchmark::State&), int group) {
    benchmark::RegisterBenchmark(name, bench)
        ->Args({kBacklog, group})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const bool g_backlogRounds = [] {
    for (int round = 0; round < kBacklogRounds; ++round) {
        backlogBenchmark("BM_AnalyzerPass", BM_AnalyzerPass, kGroup);
        backlogBenchmark("BM_RawPass", BM_RawPass, 1);
        backlogBenchmark("BM_RawPass", BM_RawPass, kGroup);
        backlogBenchmark("BM_DiskFloor", BM_DiskFloor, kGroup);
    }
    // Ours a transaction a file, once, for what the groups save.
    backlogBenchmark("BM_AnalyzerPass", BM_AnalyzerPass, 1);
    return true;
}();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv(kPauseScaleVariable, "0"); // the 10 s wait and 3 s per file skipped
    hidePlatformNoise();
    QApplication app(argc, argv);
    setProgramStarter([](const ProgramStartRequest&) { return true; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::printRatioTable("analyzer pass, three records a file", g_ourPerRecord, g_rawPerRecord,
                           "µs/record", bench::Figure::Cost,
                           [](long files) { return std::to_string(files) + " files"; });
    printBacklogTable();
    return 0;
}
