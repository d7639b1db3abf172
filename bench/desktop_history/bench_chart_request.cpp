// A chart image request as a chart page makes it (30 bars, two series) and
// one of 200,000 bars from a page someone wrote: the keys read and the
// image drawn, as the chart scheme answers them.
#include "chart_renderer.h"
#include "chart_request.h"

#include <QGuiApplication>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

using namespace tplus::desktop;

namespace {

QUrlQuery requestOfBars(int bars) {
    QStringList levels, spreads, labels;
    for (int i = 0; i < bars; ++i) {
        levels << QString::number(i % 90);
        spreads << QString::number(-(i % 40));
        labels << QString::number(i);
    }
    return QUrlQuery(QUrl(QStringLiteral("tpluschart://local/chart?cht=bvs&chs=300x150&chds=-50,"
                                         "100&chd=t:") +
                          levels.join(',') + '|' + spreads.join(',') + "&chxt=x&chxl=0:|" +
                          labels.join('|') + '|'));
}

void drawRequest(benchmark::State& state) {
    const QUrlQuery query = requestOfBars(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(renderChartPng(parseChartRequest(query)));
}
BENCHMARK(drawRequest)->Arg(30)->Arg(200000)->Unit(benchmark::kMillisecond);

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
