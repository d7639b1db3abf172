// The cost of judging a modem listing entry by entry and of keeping the
// ledger of sorted entries, which is rewritten whole after every entry, for
// a SIM's worth (40) and a backlog (200) of messages. Then the whole sorting
// pass per message (the listing judged, a message file and the ledger
// written safely for each entry, the history and debug.txt at the end), with
// the fixed pauses scaled to nothing (TPLUS_PAUSE_SCALE=0), beside a raw
// baseline that splits the listing by hand and writes the same files with
// the same syncs through POSIX calls; and their ratio. The files go to a
// folder of the disk that holds the program directory (TPLUS_BENCH_DIR, else
// the system's temporary folder).
#include "bench_folder.h"
#include "modem_listing.h"
#include "pause.h"
#include "program_start.h"
#include "ratio_table.h"
#include "raw_files.h"
#include "sorted_ledger.h"
#include "sorting_pass.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <sys/stat.h>

using namespace tplus::gateway;

namespace {

std::map<long, double> g_ours, g_raw; // microseconds per message, by listing size

QByteArray listingOf(int count) {
    QByteArray bytes = "at+cmgl=\"all\"\r";
    for (int i = 1; i <= count; ++i) {
        bytes += "\r\n+CMGL: " + QByteArray::number(i) +
                 ",\"REC UNREAD\",\"+34600111222\",,\"08/05/07,08:40:12+08\"\r\n";
        if (i % 10 == 0)
            bytes += "\r\n+CMTI: \"SM\"," + QByteArray::number(i) + "\r\n";
        bytes += "vesk" + QByteArray::number(10000 + i) + " 01234567 0012 0034 0";
    }
    return bytes + "\r\n\r\nOK\r\n";
}

void parseListing(benchmark::State& state) {
    ModemListing listing;
    listing.appendReceived(listingOf(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(listing.parse());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(parseListing)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);

void recordEveryEntry(benchmark::State& state) {
    QTemporaryDir dir(tplus::bench::benchFolder() + QStringLiteral("/bench_listing-XXXXXX"));
    ModemListing listing;
    listing.appendReceived(listingOf(static_cast<int>(state.range(0))));
    const ParsedListing parsed = listing.parse();
    for (auto _ : state) {
        SortedLedger ledger(dir.filePath(QStringLiteral("sms_sorted.txt")));
        for (const ListingEntry& entry : parsed.entries)
            ledger.add(entry.identity());
        state.PauseTiming();
        ledger.keepOnly({});
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(recordEveryEntry)->Arg(40)->Arg(200)->Unit(benchmark::kMillisecond);

double microsecondsPerMessage(const benchmark::State& state, qint64 nanoseconds) {
    return nanoseconds / 1e3 / static_cast<double>(state.iterations() * state.range(0));
}

void sortingPass(benchmark::State& state) {
    const QByteArray bytes = listingOf(static_cast<int>(state.range(0)));
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(tplus::bench::benchFolder() + QStringLiteral("/bench_listing-XXXXXX"));
        QDir(dir.path()).mkdir(QStringLiteral("histo"));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        ModemListing listing;
        listing.appendReceived(bytes);
        SortingPass pass(dir.path(), QString());
        pass.setLedgerPath(dir.filePath(QStringLiteral("sms_sorted.txt")));
        const SortingOutcome outcome = pass.runListing(listing.parse());
        nanoseconds += timer.nsecsElapsed();
        if (outcome.messageFiles.size() != state.range(0))
            state.SkipWithError("messages not sorted");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    g_ours[state.range(0)] = microsecondsPerMessage(state, nanoseconds);
}

void rawSortingPass(benchmark::State& state) {
    const QByteArray bytes = listingOf(static_cast<int>(state.range(0)));
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir(tplus::bench::benchFolder() + QStringLiteral("/bench_listing-XXXXXX"));
        const std::string folder = dir.path().toStdString() + "/";
        ::mkdir((folder + "histo").c_str(), 0755);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        // Each header line with the text line after it.
        std::string ledger, history;
        long files = 0;
        const std::string text = bytes.toStdString();
        for (size_t at = text.find("+CMGL: "); at != std::string::npos;
             at = text.find("+CMGL: ", at + 1)) {
            const size_t headerEnd = text.find("\r\n", at);
            size_t textStart = headerEnd + 2;
            while (text.compare(textStart, 2, "\r\n") == 0 ||
                   text.compare(textStart, 7, "+CMTI: ") == 0)
                textStart = text.find("\r\n", textStart) + 2;
            const size_t textEnd = text.find("\r\n", textStart);
            const std::string header = text.substr(at, headerEnd - at);
            const std::string message =
                header + "\r\n" + text.substr(textStart, textEnd - textStart) + "\r\n";
            tplus::bench::writeSafely(folder + std::to_string(++files) + ".vesk", message);
            ledger += header + "\r\n";
            tplus::bench::writeSafely(folder + "sms_sorted.txt", ledger);
            history += message;
        }
        tplus::bench::writeSafely(folder + "histo/histo1.txt", history);
        tplus::bench::writeSafely(folder + "debug.txt", history);
        nanoseconds += timer.nsecsElapsed();
        if (files != state.range(0))
            state.SkipWithError("messages not split");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    g_raw[state.range(0)] = microsecondsPerMessage(state, nanoseconds);
}
// Size by size, ours and raw side by side on the same state of the disk.
BENCHMARK(sortingPass)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(rawSortingPass)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(sortingPass)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(rawSortingPass)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv(tplus::kPauseScaleVariable, "0");
    QCoreApplication app(argc, argv);
    tplus::setProgramStarter([](const tplus::ProgramStartRequest&) { return true; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tplus::bench::printRatioTable(
        "sorting pass", g_ours, g_raw, "µs/message", tplus::bench::Figure::Cost,
        [](long messages) { return std::to_string(messages) + " messages"; });
    return 0;
}
