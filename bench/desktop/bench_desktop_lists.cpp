// The desktop manager's start to first paint, list fills, searches and
// history grid on 100,000 loggers (TPLUS_BENCH_LOGGERS for another count)
// and 5,000,000 readings, each through the real controller and main window
// (offscreen, until the list or grid begins to paint), beside the same
// SELECTs through the raw SQLite C API in the same run. Prints each pair with
// its ratio.
//
// The database is seeded in one transaction through prepared statements,
// with the schema's indexes made after the rows, once for each count of
// loggers: a later run finds it seeded and reads it as it is (it only reads).
// It lives in TPLUS_BENCH_DIR (a folder on the disk of the program
// directory), else the system's temporary folder.
#include "bench_folder.h"
#include "connection.h"
#include "database_session.h"
#include "day_count.h"
#include "main_controller.h"
#include "main_window.h"
#include "message_box_dialogs.h"
#include "pause.h"
#include "platform_noise.h"
#include "program_start.h"
#include "provisioning.h"
#include "ratio_table.h"
#include "raw_sqlite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QLocale>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

using namespace tplus;
using namespace tplus::desktop;

namespace {

int loggersToSeed() {
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("TPLUS_BENCH_LOGGERS", &ok);
    return ok && count > 0 ? count : 100000;
}
const int kLoggers = loggersToSeed();
constexpr int kReadings = 5000000;
constexpr int kFirstDay = 39000;
// Every tenth logger is a patrol logger (no repeater); a logger is not read
// on one day in ten, so that "Missed" finds some on every day.
constexpr int kLatestPatrol = kFirstDay + 40;
// A day with readings, whatever the count of loggers (five days at 1,000,000).
const int kSearchDay = kFirstDay + std::min(20, kReadings / kLoggers / 2);

std::map<std::string, double> g_ours, g_raw; // milliseconds per run, by case name

using bench::prepare;
using bench::run;

// The program directory of one count of loggers, kept from run to run.
class SeededDirectory {
public:
    SeededDirectory()
        : m_dir(bench::benchFolder() + QStringLiteral("/bench_desktop_lists-%1").arg(kLoggers)) {
        qputenv("TPLUS_HOME", m_dir.toLocal8Bit());
        const QString marker = filePath(QStringLiteral("seeded"));
        if (QFile::exists(marker))
            return;
        QDir(m_dir).removeRecursively();
        QDir().mkpath(m_dir);
        db::provisionAll({});
        QElapsedTimer timer;
        timer.start();
        sqlite3* db = open();
        const std::vector<std::string> indexes = bench::dropIndexes(db);
        run(db, "BEGIN");
        sqlite3_stmt* logger =
            prepare(db, "INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, nserierep, "
                        "telefono, estado, nivel, dispersion, fecha) VALUES (?, ?, '0', '0', ?, "
                        "'0034600', ?, 100, 20, ?)");
        for (int s = 1; s <= kLoggers; ++s) {
            const std::string reference = std::to_string(s);
            const bool patrol = s % 10 == 0;
            sqlite3_bind_int(logger, 1, s);
            sqlite3_bind_text(logger, 2, reference.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(logger, 3, patrol ? 0 : 12);
            sqlite3_bind_int(logger, 4, s % 4);
            sqlite3_bind_int(logger, 5, patrol && s % 30 != 0 ? kLatestPatrol : kLatestPatrol - 5);
            sqlite3_step(logger);
            sqlite3_reset(logger);
        }
        sqlite3_finalize(logger);
        sqlite3_stmt* reading =
            prepare(db, "INSERT INTO Recepcion_Tplus (DT, nserie, referencia_gis, nivel, "
                        "dispersion, estado, fecha, telefono, ecurep) VALUES (?, ?, ?, ?, 20, ?, "
                        "?, '0034600', 12)");
        for (long i = 0, stored = 0; stored < kReadings; ++i) {
            const int serial = 1 + static_cast<int>(i % kLoggers);
            const int day = kFirstDay + static_cast<int>(i / kLoggers);
            if ((serial + day) % 10 == 0)
                continue;
            const std::string reference = std::to_string(serial);
            sqlite3_bind_int(reading, 1, day);
            sqlite3_bind_int(reading, 2, serial);
            sqlite3_bind_text(reading, 3, reference.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(reading, 4, static_cast<int>(i % 256));
            sqlite3_bind_int(reading, 5, static_cast<int>((i / 7) % 4));
            sqlite3_bind_int(reading, 6, day);
            sqlite3_step(reading);
            sqlite3_reset(reading);
            ++stored;
        }
        sqlite3_finalize(reading);
        bench::makeIndexes(db, indexes);
        run(db, "COMMIT");
        run(db, "ANALYZE");
        sqlite3_close(db);
        std::fprintf(stderr, "seeded %d loggers and %d readings in %.1f s into %s\n", kLoggers,
                     kReadings, timer.elapsed() / 1000.0, qPrintable(m_dir));
        QFile done(marker);
        done.open(QIODevice::WriteOnly);
    }

    QString filePath(const QString& name) const { return m_dir + QLatin1Char('/') + name; }
    sqlite3* open() const { return bench::openRaw(filePath(QStringLiteral("t+.mdb"))); }

private:
    QString m_dir;
};

SeededDirectory& seeded() {
    static SeededDirectory value;
    return value;
}

// Counts the paint events of a widget, so that a fill is timed until the
// operator sees it.
class PaintCounter : public QObject {
public:
    // firstOnly: a table's rows are painted from its headers, which a reset
    // sets at once, so that its first paint shows them and a later repaint in
    // the same wait (its deferred layout) shows them again. A list lays its
    // rows out later: there the last paint of the wait counts.
    PaintCounter(QWidget* widget, bool firstOnly) : m_firstOnly(firstOnly) {
        widget->installEventFilter(this);
    }
    int paints = 0;
    // When that paint began: the work the same turn of the event loop does
    // after it (the rest of a long list) is not waited for.
    std::chrono::steady_clock::time_point painted;
    void mark() { m_marked = paints; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && (paints++ == m_marked || !m_firstOnly))
            painted = std::chrono::steady_clock::now();
        return false;
    }

private:
    bool m_firstOnly;
    int m_marked = 0;
};

void waitForPaint(const PaintCounter& counter, int before) {
    while (counter.paints == before)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The program as tarvolin builds it, up to its main window.
struct Desktop {
    MessageBoxDialogs dialogs;
    DatabaseSession session;
    MainController controller{session, dialogs, StartParameters::fromArguments({})};
    std::unique_ptr<TForm1> window;
    std::unique_ptr<PaintCounter> listPaints, gridPaints;

    void show() {
        controller.startUp();
        window = std::make_unique<TForm1>(controller);
        auto* list = window->findChild<QListView*>();
        auto* grid = window->findChild<QTableView*>();
        listPaints = std::make_unique<PaintCounter>(list->viewport(), false);
        gridPaints = std::make_unique<PaintCounter>(grid->viewport(), true);
        window->show();
        waitForPaint(*listPaints, 0);
    }
    void setDay(int day, int to = 0) {
        controller.setFromDate(QDateTime(fromDayNumber(day), QTime(12, 0)));
        controller.setToDate(QDateTime(fromDayNumber(to ? to : day), QTime(12, 0)));
        controller.setRangeBox(to != 0);
    }
};

std::unique_ptr<Desktop>& desktopSlot() {
    static std::unique_ptr<Desktop> value;
    return value;
}

Desktop& desktop() {
    std::unique_ptr<Desktop>& value = desktopSlot();
    if (!value) {
        seeded();
        value = std::make_unique<Desktop>();
        value->show();
        // Settled: the first list's count and rest read, not in the first case timed.
        while (value->controller.serialList().hasRest())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return *value;
}

double elapsedMs(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// work is timed; prepare (the option chosen before a "Search") is not.
template <typename Work>
void timeOurs(benchmark::State& state, const std::string& name, Work work,
              const std::function<void(Desktop&)>& prepare = {}) {
    Desktop& d = desktop();
    double total = 0, longest = 0;
    for (auto _ : state) {
        if (prepare) {
            prepare(d);
            QApplication::processEvents();
        }
        const int before = d.listPaints->paints + d.gridPaints->paints;
        d.gridPaints->mark();
        const auto start = std::chrono::steady_clock::now();
        work(d);
        const int listBefore = d.listPaints->paints;
        while (d.listPaints->paints + d.gridPaints->paints == before)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double ms =
            std::chrono::duration<double, std::milli>(
                (d.listPaints->paints != listBefore ? d.listPaints : d.gridPaints)->painted - start)
                .count();
        state.SetIterationTime(ms / 1000);
        total += ms;
        // Untimed: the rest of a long list read and laid out (the view lays
        // out its rows in turns of the event loop), as before the operator's
        // next click. The longest wait for the event loop while the rest is
        // read is how long the window stops answering.
        const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (d.controller.serialList().hasRest() || std::chrono::steady_clock::now() < settled) {
            const bool reading = d.controller.serialList().hasRest();
            const auto turn = std::chrono::steady_clock::now();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (reading)
                longest = std::max(longest, elapsedMs(turn));
        }
    }
    state.counters["listed"] = d.controller.serialList().count();
    state.counters["longest_turn_ms"] = longest;
    g_ours[name] = total / static_cast<double>(state.iterations());
}

// The first column of every row, as a list fill keeps it.
std::vector<std::string> rawColumn(sqlite3* db, const char* sql,
                                   std::initializer_list<int> params) {
    sqlite3_stmt* s = prepare(db, sql);
    int p = 1;
    for (int value : params)
        sqlite3_bind_int(s, p++, value);
    std::vector<std::string> values;
    while (sqlite3_step(s) == SQLITE_ROW)
        values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return values;
}

// pause: the same untimed wait between runs as ours has (its settling), for
// the cases of a millisecond, where a warm processor would favour raw.
template <typename Work>
void timeRaw(benchmark::State& state, const std::string& name, Work work, bool pause = false) {
    sqlite3* db = seeded().open();
    double total = 0;
    size_t listed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        listed = work(db);
        const double ms = elapsedMs(start);
        state.SetIterationTime(ms / 1000);
        total += ms;
        const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (pause && std::chrono::steady_clock::now() < settled)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    sqlite3_close(db);
    state.counters["listed"] = static_cast<double>(listed);
    g_raw[name] = total / static_cast<double>(state.iterations());
}

// The statements of the store, word for word.
#define TPLUS_EACH_REFERENCE                                                                       \
    " group by tplus_fold(referencia_gis), referencia_gis"                                         \
    " order by tplus_fold(referencia_gis), referencia_gis"
const char* const kAll = "SELECT referencia_gis FROM Tarvolin" TPLUS_EACH_REFERENCE;
const char* const kDay =
    "select referencia_gis from Recepcion_Tplus where fecha = ?" TPLUS_EACH_REFERENCE;

// The serial list's order once sorted, without regard to case.
bool lessIgnoringCase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

int rawLatestPatrol(sqlite3* db) {
    const std::vector<std::string> day = rawColumn(
        db, "SELECT fecha FROM Tarvolin where nserierep = 0 order by fecha desc LIMIT 1", {});
    return day.empty() ? 0 : std::stoi(day.front());
}

void BM_StartToFirstPaint(benchmark::State& state) {
    seeded();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Desktop d;
        d.show();
        const double ms =
            std::chrono::duration<double, std::milli>(d.listPaints->painted - start).count();
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    g_ours["start to first paint"] = total / static_cast<double>(state.iterations());
}
void BM_RawStart(benchmark::State& state) {
    timeRaw(state, "start to first paint",
            [](sqlite3* db) { return rawColumn(db, kAll, {}).size(); });
}

void BM_AllTarvolin(benchmark::State& state) {
    timeOurs(state, "All Tarvolin", [](Desktop& d) { d.controller.chooseAllTarvolin(); });
}
void BM_RawAllTarvolin(benchmark::State& state) {
    timeRaw(state, "All Tarvolin", [](sqlite3* db) { return rawColumn(db, kAll, {}).size(); });
}

// The whole list in the model, the rest read at once (the view's layout of it
// left to later turns of the event loop, as the fill leaves it).
void BM_AllTarvolinWhole(benchmark::State& state) {
    Desktop& d = desktop();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        d.controller.chooseAllTarvolin();
        d.controller.serialList().takeRest();
        const double ms = elapsedMs(start);
        state.SetIterationTime(ms / 1000);
        total += ms;
        const auto settled = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < settled)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    state.counters["listed"] = d.controller.serialList().count();
    g_ours["All Tarvolin, the whole list in the model"] =
        total / static_cast<double>(state.iterations());
}
void BM_RawAllTarvolinWhole(benchmark::State& state) {
    timeRaw(state, "All Tarvolin, the whole list in the model",
            [](sqlite3* db) { return rawColumn(db, kAll, {}).size(); });
}

void BM_Leak(benchmark::State& state) {
    timeOurs(state, "Leak", [](Desktop& d) { d.controller.chooseLeak(); });
}
void BM_RawLeak(benchmark::State& state) {
    timeRaw(state, "Leak", [](sqlite3* db) {
        const int latest = rawLatestPatrol(db);
        std::vector<std::string> list =
            rawColumn(db,
                      "SELECT distinct referencia_gis FROM Tarvolin where (estado = 1) OR "
                      "(estado = 3) AND fecha = ?",
                      {latest});
        const std::vector<std::string> more = rawColumn(
            db,
            "SELECT distinct referencia_gis FROM Tarvolin where (estado = 1) and nserierep <> 0",
            {});
        list.insert(list.end(), more.begin(), more.end());
        std::stable_sort(list.begin(), list.end(), lessIgnoringCase);
        return list.size();
    });
}

void BM_Missed(benchmark::State& state) {
    timeOurs(state, "Missed", [](Desktop& d) { d.controller.chooseMissed(); });
}
void BM_RawMissed(benchmark::State& state) {
    timeRaw(state, "Missed", [](sqlite3* db) {
        const int latest = rawLatestPatrol(db);
        std::vector<std::string> list = rawColumn(
            db, "SELECT distinct referencia_gis FROM Tarvolin where nserierep = 0 AND fecha <> ?",
            {latest});
        const std::vector<std::string> more =
            rawColumn(db,
                      "SELECT distinct referencia_gis FROM Tarvolin where ((estado = 2) OR "
                      "(estado = 3)) AND (nserierep <> 0)",
                      {});
        list.insert(list.end(), more.begin(), more.end());
        std::stable_sort(list.begin(), list.end(), lessIgnoringCase);
        return list.size();
    });
}

void BM_SearchByDate(benchmark::State& state) {
    timeOurs(
        state, "By Date + Search, one day",
        [](Desktop& d) {
            d.setDay(kSearchDay);
            d.controller.search();
        },
        [](Desktop& d) { d.controller.chooseByDate(); });
}
void BM_RawSearchByDate(benchmark::State& state) {
    timeRaw(state, "By Date + Search, one day",
            [](sqlite3* db) { return rawColumn(db, kDay, {kSearchDay}).size(); });
}

void BM_SearchByDateRange(benchmark::State& state) {
    timeOurs(
        state, "By Date + Search, 7 days",
        [](Desktop& d) {
            d.setDay(kSearchDay, kSearchDay + 6);
            d.controller.search();
        },
        [](Desktop& d) { d.controller.chooseByDate(); });
}
void BM_RawSearchByDateRange(benchmark::State& state) {
    timeRaw(state, "By Date + Search, 7 days", [](sqlite3* db) {
        return rawColumn(db,
                         "select referencia_gis from (select distinct referencia_gis from "
                         "Recepcion_Tplus where fecha >= ? AND fecha <= ?) as r order by "
                         "tplus_fold(referencia_gis), referencia_gis",
                         {kSearchDay, kSearchDay + 6})
            .size();
    });
}

void BM_SearchLeak(benchmark::State& state) {
    timeOurs(
        state, "Leak + Search, one day",
        [](Desktop& d) {
            d.setDay(kSearchDay);
            d.controller.search();
        },
        [](Desktop& d) { d.controller.chooseLeak(); });
}
void BM_RawSearchLeak(benchmark::State& state) {
    timeRaw(state, "Leak + Search, one day", [](sqlite3* db) {
        return rawColumn(db,
                         "select referencia_gis from Recepcion_Tplus where fecha = ? AND "
                         "(estado = 1)" TPLUS_EACH_REFERENCE,
                         {kSearchDay})
            .size();
    });
}

void BM_SearchMissed(benchmark::State& state) {
    timeOurs(
        state, "Missed + Search, one day",
        [](Desktop& d) {
            d.setDay(kSearchDay);
            d.controller.search();
        },
        [](Desktop& d) { d.controller.chooseMissed(); });
}
void BM_RawSearchMissed(benchmark::State& state) {
    timeRaw(state, "Missed + Search, one day", [](sqlite3* db) {
        // No logger without a reference: the second select is not run.
        return rawColumn(db,
                         "SELECT referencia_gis, tplus_fold(referencia_gis) FROM Tarvolin EXCEPT "
                         "SELECT referencia_gis, tplus_fold(referencia_gis) FROM Recepcion_Tplus "
                         "where fecha = ? order by 2, 1",
                         {kSearchDay})
            .size();
    });
}

void BM_HistoryGrid(benchmark::State& state) {
    int pick = 0;
    timeOurs(state, "history grid of one logger", [&pick](Desktop& d) {
        d.controller.selectReference(QString::number(1 + (pick++ * 7919) % kLoggers));
    });
}
void BM_RawHistoryGrid(benchmark::State& state) {
    int pick = 0;
    timeRaw(
        state, "history grid of one logger",
        [&pick](sqlite3* db) {
            const std::string reference = std::to_string(1 + (pick++ * 7919) % kLoggers);
            sqlite3_stmt* s = prepare(db, "SELECT distinct fecha,nivel,dispersion,estado FROM "
                                          "Recepcion_tplus where referencia_gis = ? order by fecha "
                                          "desc");
            sqlite3_bind_text(s, 1, reference.c_str(), -1, SQLITE_TRANSIENT);
            size_t rows = 0;
            while (sqlite3_step(s) == SQLITE_ROW)
                ++rows;
            sqlite3_finalize(s);
            return rows;
        },
        true);
}

#define TPLUS_PAIR(ours, raw, n)                                                                   \
    BENCHMARK(ours)->Iterations(n)->UseManualTime()->Unit(benchmark::kMillisecond);                \
    BENCHMARK(raw)->Iterations(n)->UseManualTime()->Unit(benchmark::kMillisecond)

TPLUS_PAIR(BM_StartToFirstPaint, BM_RawStart, 5);
TPLUS_PAIR(BM_AllTarvolin, BM_RawAllTarvolin, 10);
TPLUS_PAIR(BM_AllTarvolinWhole, BM_RawAllTarvolinWhole, 10);
TPLUS_PAIR(BM_Leak, BM_RawLeak, 10);
TPLUS_PAIR(BM_Missed, BM_RawMissed, 10);
TPLUS_PAIR(BM_SearchByDate, BM_RawSearchByDate, 5);
TPLUS_PAIR(BM_SearchByDateRange, BM_RawSearchByDateRange, 3);
TPLUS_PAIR(BM_SearchLeak, BM_RawSearchLeak, 5);
TPLUS_PAIR(BM_SearchMissed, BM_RawSearchMissed, 5);
TPLUS_PAIR(BM_HistoryGrid, BM_RawHistoryGrid, 50);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv(kPauseScaleVariable, "0"); // the 0.5 s after belquist skipped
    hidePlatformNoise();
    QApplication app(argc, argv);
    setProgramStarter([](const ProgramStartRequest&) { return true; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    desktopSlot().reset(); // the window goes before the application
    const std::string title = "desktop, " +
                              QLocale(QLocale::English).toString(kLoggers).toStdString() +
                              " loggers, 5,000,000 readings";
    bench::printRatioTable(title.c_str(), g_ours, g_raw, "ms", bench::Figure::Cost,
                           [](const std::string& name) { return name; });
    return 0;
}
