// The cost of judging a modem listing entry by entry and of keeping the
// ledger of sorted entries, which is rewritten whole after every entry, for
// a SIM's worth (40) and a backlog (200) of messages. The ledger lives in a
// folder of the disk that holds the program directory (TPLUS_BENCH_DIR, else
// the system's temporary folder).
#include "modem_listing.h"
#include "sorted_ledger.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tplus::gateway;

namespace {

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
    const QString base = qEnvironmentVariable("TPLUS_BENCH_DIR", QDir::tempPath());
    QTemporaryDir dir(base + QStringLiteral("/bench_listing-XXXXXX"));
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

} // namespace

BENCHMARK_MAIN();
