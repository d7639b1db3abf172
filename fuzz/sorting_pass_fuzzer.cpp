// The gateway's path from the modem's bytes to files, as the check cycle
// takes it: the listing, its entries, and the sorting pass with the ledger
// and the alarm conversion, each time in fresh program directories.
#include "fuzz_support.h"
#include "io_error.h"
#include "modem_listing.h"
#include "sorting_pass.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using namespace tplus::gateway;

struct Home {
    explicit Home(bool withAlarmFolder)
        : dir(tplus::fuzz::scratchFolder() + QStringLiteral("/home-XXXXXX")) {
        QDir(dir.path()).mkpath(QStringLiteral("histo"));
        if (withAlarmFolder)
            QDir(dir.path()).mkpath(QStringLiteral("alarms"));
    }
    SortingPass pass() const {
        SortingPass pass(dir.path(), QStringLiteral("alarms/"));
        pass.setLedgerPath(dir.filePath(QStringLiteral("sms_sorted.txt")));
        return pass;
    }
    QTemporaryDir dir;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = tplus::fuzz::inputBytes(data, size);
    const QString hex = QString::fromLatin1(bytes.toHex());
    ModemListing listing;
    listing.appendReceived(bytes);

    // The lines put back together give the text again: nothing received is lost.
    const QList<QByteArray> lines = listing.lines();
    QByteArray joined = lines.join("\r\n");
    if (listing.text().endsWith("\r\n"))
        joined += "\r\n";
    TPLUS_FUZZ_CHECK(joined == listing.text(), hex);
    const ParsedListing parsed = listing.parse();

    // The pass as it goes when every file can be written.
    const Home whole(true);
    const SortingOutcome outcome = whole.pass().runListing(parsed);
    const qsizetype sorted = outcome.history.size() / 2;
    TPLUS_FUZZ_CHECK(outcome.history.size() % 2 == 0, hex);
    TPLUS_FUZZ_CHECK(outcome.historyFiles.size() == sorted, hex);
    TPLUS_FUZZ_CHECK(outcome.alarmFiles.size() + outcome.unreadAlarms.size() <= sorted, hex);
    TPLUS_FUZZ_CHECK(outcome.rejectedFiles.size() == outcome.unreadAlarms.size(), hex);
    for (const QString& file :
         outcome.alarmFiles + outcome.messageFiles + outcome.rejectedFiles + outcome.historyFiles)
        TPLUS_FUZZ_CHECK(QFile::exists(file), file);
    TPLUS_FUZZ_CHECK(
        std::is_sorted(outcome.deletablePositions.begin(), outcome.deletablePositions.end()), hex);
    for (int position : outcome.deletablePositions) {
        const bool listed = std::any_of(
            parsed.entries.begin(), parsed.entries.end(),
            [position](const ListingEntry& entry) { return entry.position == position; });
        TPLUS_FUZZ_CHECK(listed, hex + QStringLiteral(" position ") + QString::number(position));
    }

    // Without the alarm folder a pass with an alarm stops there; the next
    // pass, with the folder made, sorts what it kept. Between them they write
    // each file once, as the pass above did.
    const Home stopped(false);
    try {
        stopped.pass().runListing(parsed);
    } catch (const SortingStopped& stop) {
        TPLUS_FUZZ_CHECK(stop.keptAll(), stop.text());
        QDir(stopped.dir.path()).mkpath(QStringLiteral("alarms"));
        SortingPass next = stopped.pass();
        next.runListing({});
        TPLUS_FUZZ_CHECK(!QFile::exists(next.pendingPath()), hex);
        const QDir home(stopped.dir.path());
        const auto count = [&](const QString& folder, const QString& filter) {
            return QDir(home.filePath(folder)).entryList({filter}, QDir::Files).size();
        };
        TPLUS_FUZZ_CHECK(count(QStringLiteral("."), QStringLiteral("*.vesk")) ==
                             outcome.messageFiles.size(),
                         hex);
        TPLUS_FUZZ_CHECK(count(QStringLiteral("alarms"), QStringLiteral("*.sms")) ==
                             outcome.alarmFiles.size(),
                         hex);
        TPLUS_FUZZ_CHECK(count(QStringLiteral("rejected"), QStringLiteral("*.sms")) ==
                             outcome.rejectedFiles.size(),
                         hex);
    }
    return 0;
}
