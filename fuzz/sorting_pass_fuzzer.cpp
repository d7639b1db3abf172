// The gateway's path from the modem's bytes to files: the listing, its
// lines and positions, and the sorting pass with the alarm conversion, in a
// fresh program directory each time.
#include "fuzz_support.h"
#include "io_error.h"
#include "modem_listing.h"
#include "sorting_pass.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tplus::gateway;
    const QByteArray bytes = tplus::fuzz::inputBytes(data, size);
    ModemListing listing;
    listing.appendReceived(bytes);
    const QList<QByteArray> lines = listing.lines();

    // The lines put back together give the text again: nothing received is lost.
    QByteArray joined = lines.join("\r\n");
    if (listing.text().endsWith("\r\n"))
        joined += "\r\n";
    TPLUS_FUZZ_CHECK(joined == listing.text(), QString::fromLatin1(bytes.toHex()));
    const QList<int> positions = listing.listedPositions();
    for (qsizetype i = 1; i < positions.size(); ++i)
        TPLUS_FUZZ_CHECK(positions.at(i - 1) < positions.at(i), QString::fromLatin1(bytes.toHex()));

    QTemporaryDir home(tplus::fuzz::scratchFolder() + QStringLiteral("/home-XXXXXX"));
    QDir(home.path()).mkpath(QStringLiteral("histo"));
    qsizetype unread = 0;
    for (const QByteArray& line : lines)
        unread += line.contains("REC UN") ? 1 : 0;

    // The alarm directory is missing at first, so a pass with an alarm stops
    // there; the next pass, with the directory made, sorts what it kept.
    SortingPass pass(home.path(), QStringLiteral("alarms/"));
    qsizetype sortedBeforeStop = 0;
    pass.setHistoryObserver(
        [&](const QList<QByteArray>& history) { sortedBeforeStop = history.size() / 2; });
    SortingOutcome outcome;
    try {
        outcome = pass.run(lines);
    } catch (const tplus::OperationError& error) {
        TPLUS_FUZZ_CHECK(QFile::exists(pass.pendingPath()), error.text());
        QDir(home.path()).mkpath(QStringLiteral("alarms"));
        pass.setHistoryObserver({});
        outcome = pass.run({});
        // The entry the pass stopped at is sorted again; nothing is lost.
        TPLUS_FUZZ_CHECK(sortedBeforeStop - 1 + outcome.history.size() / 2 == unread,
                         QString::fromLatin1(bytes.toHex()));
        TPLUS_FUZZ_CHECK(!QFile::exists(pass.pendingPath()), QString::fromLatin1(bytes.toHex()));
        return 0;
    }
    // Every unread entry is in the history, with its text.
    TPLUS_FUZZ_CHECK(outcome.history.size() == 2 * unread, QString::fromLatin1(bytes.toHex()));
    TPLUS_FUZZ_CHECK(outcome.historyFile.isEmpty() == (unread == 0),
                     QString::fromLatin1(bytes.toHex()));
    TPLUS_FUZZ_CHECK(outcome.alarmFiles.size() + outcome.unreadAlarms.size() <= unread,
                     QString::fromLatin1(bytes.toHex()));
    for (const QString& file : outcome.alarmFiles + outcome.messageFiles)
        TPLUS_FUZZ_CHECK(QFile::exists(file), file);
    return 0;
}
