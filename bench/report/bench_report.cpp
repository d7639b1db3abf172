// The patrol report on a database of 10,000 loggers: reading and sorting
// them into the report, and writing it as PDF (with the 953 x 745 map
// picture) and as text.
#include "connection.h"
#include "patrol_report.h"
#include "provisioning.h"
#include "report_files.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace tplus;
using namespace tplus::desktop;

namespace {

constexpr int kLoggers = 10000;

class SeededDirectory {
public:
    SeededDirectory() {
        qputenv("TPLUS_HOME", m_dir.path().toLocal8Bit());
        db::provisionAll({});
        m_connection = db::Connection::open(QStringLiteral("t+"));
        m_connection->beginTransaction();
        for (int s = 1; s <= kLoggers; ++s)
            m_connection->exec(
                "INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, nserierep, "
                "estado, nivel, dispersion, fecha) VALUES (?, ?, '0', '0', 0, ?, ?, ?, ?)",
                {s, QStringLiteral("Sector %1").arg(kLoggers - s), s % 2, s % 256, s % 100,
                 40000 - s % 3});
        m_connection->commit();
        QImage map(953, 745, QImage::Format_RGB32);
        map.fill(QColor(40, 90, 160));
        map.save(m_dir.filePath(QStringLiteral("UltPat.bmp")), "BMP");
        m_project = selectReportProject(QStringLiteral("Informe.rav"), m_dir.path(),
                                        QStringLiteral(TPLUS_BIN_DIR));
    }

    ReportContent content() {
        return prepareReport(
            m_project, patrolReportParameters(m_dir.path()),
            [this](const QString&) -> db::Connection& { return *m_connection; },
            QDateTime::currentDateTime());
    }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<db::Connection> m_connection;
    ReportProject m_project;
};

SeededDirectory& seeded() {
    static SeededDirectory directory;
    return directory;
}

void BM_PrepareReport(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(seeded().content().rows.size());
    state.SetItemsProcessed(state.iterations() * kLoggers);
}
BENCHMARK(BM_PrepareReport)->Unit(benchmark::kMillisecond);

void BM_WritePdf(benchmark::State& state) {
    const ReportContent content = seeded().content();
    for (auto _ : state)
        writeReportPdf(content, seeded().file(QStringLiteral("r.pdf")));
    state.SetItemsProcessed(state.iterations() * kLoggers);
}
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond);

void BM_WriteText(benchmark::State& state) {
    const ReportContent content = seeded().content();
    for (auto _ : state)
        writeReportText(content, seeded().file(QStringLiteral("r.txt")));
    state.SetItemsProcessed(state.iterations() * kLoggers);
}
BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
