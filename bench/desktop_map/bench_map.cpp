// "Go to Map" with 10,000 listed loggers: the markers file (the two lookups
// per listed logger and the write), and the map page until every marker is
// on it, in the real embedded browser under the offscreen platform. Beside
// each, in the same run: the same selects with the same values, recorded
// from our code and run through the raw SQLite C API, and the same bytes
// written and synced raw; and a bare page that puts the same 10,000 circle
// markers on the same Leaflet canvas from an array in the page (no file to
// read, no popups, no legend). Prints the ratios.
#include "browser_setup.h"
#include "connection.h"
#include "markers_file.h"
#include "page_files.h"
#include "page_installer.h"
#include "provisioning.h"
#include "ratio_table.h"
#include "raw_files.h"
#include "recorded_statements.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace tplus;
using namespace tplus::desktop;

namespace {

constexpr int kLoggers = 10000;
std::map<std::string, double> g_ours, g_raw; // milliseconds per run, by case name

double elapsedMs(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

// A program directory with kLoggers loggers (one in ten without position)
// and the shipped pages.
class MapDirectory {
public:
    MapDirectory() {
        qputenv("TPLUS_HOME", m_dir.path().toLocal8Bit());
        db::provisionAll({});
        m_connection = db::Connection::open(QStringLiteral("t+"));
        m_connection->beginTransaction();
        for (int s = 1; s <= kLoggers; ++s) {
            const bool placed = s % 10 != 0;
            const QString lat = placed ? QString::number(41.30 + (s % 100) * 0.002, 'f', 5) : "0";
            const QString lng = placed ? QString::number(2.10 + (s / 100) * 0.002, 'f', 5) : "0";
            m_connection->exec(
                "INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, nserierep, estado, "
                "nivel, dispersion, fecha) VALUES (?, ?, ?, ?, 0, ?, 40, 8, 40142)",
                {s, QStringLiteral("T%1").arg(s, 5, 10, QLatin1Char('0')), lng, lat, s % 4});
            m_references.append(QStringLiteral("T%1").arg(s, 5, 10, QLatin1Char('0')));
        }
        m_connection->commit();
        installMissingPages(QStringLiteral(TPLUS_BIN_DIR), m_dir.path());
        QFile settings(m_dir.filePath("pages.ini"));
        settings.open(QIODevice::WriteOnly);
        settings.write("tiles=\r\n"); // no tiles: nothing leaves this machine
        writeBarePage();
    }
    db::Connection& connection() { return *m_connection; }
    const QStringList& references() const { return m_references; }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    // The same Leaflet and canvas, the same markers from an array.
    void writeBarePage() const {
        QByteArray points;
        for (int s = 1; s <= kLoggers; ++s) {
            const bool placed = s % 10 != 0;
            points += QStringLiteral("[%1,%2,%3],")
                          .arg(placed ? QString::number(41.30 + (s % 100) * 0.002, 'f', 5) : "0",
                               placed ? QString::number(2.10 + (s / 100) * 0.002, 'f', 5) : "0")
                          .arg(s % 4)
                          .toLatin1();
        }
        QFile page(m_dir.filePath("bare.html"));
        page.open(QIODevice::WriteOnly);
        page.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                   "<link rel=\"stylesheet\" href=\"leaflet/leaflet.css\">"
                   "<link rel=\"stylesheet\" href=\"tplus-map.css\">"
                   "<script src=\"leaflet/leaflet.js\"></script></head><body><div id=\"map\">"
                   "</div><script>var points=[" +
                   points +
                   "];var colors=['#2ca02c','#d62728','#ff9f1a','#9467bd'];"
                   "var map=L.map('map',{preferCanvas:true});map.setView([0,0],2);"
                   "var placed=[];points.forEach(function(p){L.circleMarker([p[0],p[1]],"
                   "{radius:7,color:'#222',weight:1,fillColor:colors[p[2]],fillOpacity:0.9})"
                   ".addTo(map);if(p[0]!==0||p[1]!==0)placed.push([p[0],p[1]]);});"
                   "map.fitBounds(placed,{maxZoom:16});window.requestAnimationFrame(function(){"
                   "document.body.setAttribute('data-markers',String(points.length));});"
                   "</script></body></html>");
    }

    QTemporaryDir m_dir;
    std::unique_ptr<db::Connection> m_connection;
    QStringList m_references;
};

MapDirectory& directory() {
    static MapDirectory dir;
    return dir;
}

void BM_WriteMarkersFile(benchmark::State& state) {
    MapDirectory& dir = directory();
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QStringList lines = markerLines(dir.connection(), dir.references());
        writeMarkersFile(dir.file("example.xml"), lines);
        total += elapsedMs(timer);
        benchmark::DoNotOptimize(lines.size());
    }
    state.counters["markers"] = kLoggers;
    g_ours["markers file"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WriteMarkersFile)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RawMarkersFile(benchmark::State& state) {
    MapDirectory& dir = directory();
    std::vector<bench::RecordedStatement> statements;
    {
        bench::StatementRecorder recorder(dir.connection());
        writeMarkersFile(dir.file("example.xml"), markerLines(dir.connection(), dir.references()));
        statements = recorder.statements();
    }
    QFile written(dir.file("example.xml"));
    written.open(QIODevice::ReadOnly);
    const std::string bytes = written.readAll().toStdString();
    sqlite3* db = bench::openRaw(dir.file("t+.mdb"));
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (bench::replay(db, statements) != 0)
            state.SkipWithError("statements refused");
        bench::writeSafely(dir.file("raw.xml").toStdString(), bytes);
        total += elapsedMs(timer);
    }
    sqlite3_close(db);
    state.counters["statements"] = static_cast<double>(statements.size());
    g_raw["markers file"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RawMarkersFile)->Unit(benchmark::kMillisecond)->Iterations(5);

QString shownMarkers(QWebEnginePage* page) {
    QString value;
    bool done = false;
    page->runJavaScript(
        QStringLiteral("document.body ? document.body.getAttribute('data-markers') : ''"),
        [&](const QVariant& v) {
            value = v.toString();
            done = true;
        });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return value;
}

// From the start of the page's loading until the page says every marker is on it.
void timePage(benchmark::State& state, const QString& page, std::map<std::string, double>& into) {
    MapDirectory& dir = directory();
    writeMarkersFile(dir.file("example.xml"), markerLines(dir.connection(), dir.references()));
    QWebEngineView view;
    view.resize(953, 745);
    view.show();
    double total = 0;
    for (auto _ : state) {
        view.load(QUrl(QStringLiteral("about:blank")));
        QSignalSpy blank(&view, &QWebEngineView::loadFinished);
        blank.wait(10000);
        QElapsedTimer timer;
        timer.start();
        view.load(pageUrl(page));
        while (shownMarkers(view.page()) != QString::number(kLoggers)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(5);
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        total += elapsedMs(timer);
    }
    state.counters["markers"] = kLoggers;
    into["map page until all markers are on it"] = total / static_cast<double>(state.iterations());
}

void BM_MapPageShowsAllMarkers(benchmark::State& state) {
    timePage(state, QStringLiteral("google2.html"), g_ours);
}
BENCHMARK(BM_MapPageShowsAllMarkers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_BarePageShowsAllMarkers(benchmark::State& state) {
    timePage(state, QStringLiteral("bare.html"), g_raw);
}
BENCHMARK(BM_BarePageShowsAllMarkers)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareBrowserEngine();
    QApplication app(argc, argv);
    prepareBrowserProfile();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::printRatioTable("Go to Map, 10,000 loggers", g_ours, g_raw, "ms", bench::Figure::Cost,
                           [](const std::string& name) { return name; });
    return 0;
}
