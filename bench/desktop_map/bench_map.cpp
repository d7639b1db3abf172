// "Go to Map" with 10,000 listed loggers: the markers file (the two lookups
// per listed logger and the write), and the map page until every marker is
// on it, in the real embedded browser under the offscreen platform.
#include "browser_setup.h"
#include "connection.h"
#include "markers_file.h"
#include "page_installer.h"
#include "provisioning.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace tplus;
using namespace tplus::desktop;

namespace {

constexpr int kLoggers = 10000;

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
    }
    db::Connection& connection() { return *m_connection; }
    const QStringList& references() const { return m_references; }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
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
    for (auto _ : state) {
        const QStringList lines = markerLines(dir.connection(), dir.references());
        writeMarkersFile(dir.file("example.xml"), lines);
        benchmark::DoNotOptimize(lines.size());
    }
    state.counters["markers"] = kLoggers;
}
BENCHMARK(BM_WriteMarkersFile)->Unit(benchmark::kMillisecond)->Iterations(5);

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

void BM_MapPageShowsAllMarkers(benchmark::State& state) {
    MapDirectory& dir = directory();
    writeMarkersFile(dir.file("example.xml"), markerLines(dir.connection(), dir.references()));
    QWebEngineView view;
    view.resize(953, 745);
    view.show();
    for (auto _ : state) {
        view.load(QUrl(QStringLiteral("about:blank")));
        QSignalSpy blank(&view, &QWebEngineView::loadFinished);
        blank.wait(10000);
        QElapsedTimer timer;
        timer.start();
        view.load(QUrl::fromLocalFile(dir.file("google2.html")));
        while (shownMarkers(view.page()) != QString::number(kLoggers)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(5);
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    }
    state.counters["markers"] = kLoggers;
}
BENCHMARK(BM_MapPageShowsAllMarkers)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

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
    return 0;
}
