// Every SMS on the SIM is sorted exactly once and deleted only after its
// text is in a file: the gateway against the modem simulator over a real
// pseudo-terminal, with the modem behaving as real ones do.
#include "case_name.h"
#include "modem_cycle_fixture.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tplus;
using namespace tplus::gateway;
using tools::ModemSimulator;

namespace {

using tplus::test::PrintTo;

const QByteArray kSender = "+34600111222";

ModemSimulator::StoreEntry unread(int index, const QByteArray& text) {
    return {index, "REC UNREAD", kSender,
            "08/05/07,08:40:" + QByteArray::number(index % 60) + "+08", text};
}

QByteArray headerOf(const ModemSimulator::StoreEntry& entry, const QByteArray& status) {
    return "+CMGL: " + QByteArray::number(entry.index) + ",\"" + status + "\",\"" + entry.sender +
           "\",,\"" + entry.stamp + "\"";
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// For a process with root's capabilities, a folder without write bits is
// writable all the same; this thread gives up that override for a while.
class WithoutFileOverride {
public:
    WithoutFileOverride() {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_ok = syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_ok)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        const unsigned bits =
            (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
        reduced[0].effective &= ~bits;
        m_ok = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutFileOverride() {
        if (m_ok)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = false;
};

class GatewaySmsOnce : public test::ModemCycleFixture {
protected:
    // One check cycle of a fresh gateway (as after a restart) to its end;
    // the bound only stops a cycle that hangs.
    void runCycle(bool deleteAfter = true, int boundMs = 60000) {
        auto cycle = makeCycle(m_sim.devicePath(), deleteAfter);
        const int before = m_finished;
        cycle->forceCheck();
        ASSERT_TRUE(runUntil([&] { return m_finished > before; }, boundMs))
            << "no end of the cycle within " << boundMs << " ms";
    }
    QList<int> deletedPositions() const {
        QList<int> positions;
        for (const QByteArray& command : m_sim.logged("cmd"))
            if (command.startsWith("at+cmgd="))
                positions << command.mid(8).toInt();
        return positions;
    }
    // The text lines of all message files, each file checked whole.
    QList<QByteArray> sortedTexts(const QList<ModemSimulator::StoreEntry>& store,
                                  const QByteArray& status) const {
        QList<QByteArray> texts;
        for (const QString& name : vesk()) {
            const QByteArray bytes = fileBytes(m_dir.file(name));
            const QList<QByteArray> lines = bytes.split('\n');
            EXPECT_EQ(lines.size(), 3) << bytes.toStdString();
            const QByteArray text = lines.value(1).chopped(1);
            texts << text;
            for (const auto& entry : store) {
                if (entry.text == text) {
                    EXPECT_EQ(bytes, headerOf(entry, status) + "\r\n" + text + "\r\n");
                }
            }
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    }
};

TEST_F(GatewaySmsOnce, UnsolicitedCodesBetweenHeaderAndTextArePassedOver) {
    const QList<ModemSimulator::StoreEntry> store{
        unread(1, "vesk 0001"),   unread(2, "vesk 0002"),          unread(3, "vesk 0003"),
        unread(4, "vesk 0004"),   unread(5, "RING the bell vesk"), unread(6, "RING"),
        unread(7, "+CREG: 1 ECU")};
    ASSERT_TRUE(m_sim.start(store, {"--urc-after-header", "1:RING", "--urc-after-header",
                                    "2:+CMTI: \"SM\",3", "--urc-after-header", "3:^RSSI:17",
                                    "--urc-after-header", "4:+CREG: 1", "--urc-after-text",
                                    "5:+CREG: 1", "--urc-after-header", "7:^BOOT:1,0,0,0,6"}))
        << m_sim.errorString().toStdString();
    runCycle();

    EXPECT_EQ(sortedTexts(store, "REC UNREAD"),
              (QList<QByteArray>{"+CREG: 1 ECU", "RING the bell vesk", "vesk 0001", "vesk 0002",
                                 "vesk 0003", "vesk 0004"}));
    // The text that is only a code-like word is still a text: in the history.
    const QByteArray history = fileBytes(m_dir.file("debug.txt"));
    EXPECT_TRUE(history.contains(headerOf(store[5], "REC UNREAD") + "\r\nRING\r\n"))
        << history.toStdString();
    EXPECT_FALSE(history.contains("+CMTI")) << history.toStdString();
    EXPECT_EQ(deletedPositions(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_TRUE(m_sim.store().isEmpty());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("|").toStdString();
}

struct LongListing {
    const char* name;
    QStringList simulatorOptions;
    int count;
    int listingEndMs; // how long the port stays open for the listing's final "OK"
    bool cut;         // the listing outlasts that wait
};

class GatewaySmsOnceLongListing : public GatewaySmsOnce,
                                  public ::testing::WithParamInterface<LongListing> {};

// A listing longer than the collection window: over as many cycles as it
// takes, exactly one file and one deletion per SMS.
TEST_P(GatewaySmsOnceLongListing, EndsAsOneFileAndOneDeletionPerSms) {
    const LongListing& c = GetParam();
    QList<ModemSimulator::StoreEntry> store;
    for (int i = 1; i <= c.count; ++i)
        store << unread(i, "vesk" + QByteArray::number(10000 + i) +
                               " 01234567 0012 0034 0 01234567 0012");
    ASSERT_TRUE(m_sim.start(store, c.simulatorOptions + QStringList{"--capacity", "250"}))
        << m_sim.errorString().toStdString();
    // Each cycle collects for about 2 s of the listing, then waits for its end.
    m_timings.processDelay = 3000;
    m_waits.listingEndMs = c.listingEndMs;
    m_timings.deletePace = 20;
    m_timings.deletionEndDelay = 100;
    int cycles = 0;
    while (!m_sim.store().isEmpty() && cycles < 30) {
        // 200 SMS at 960 bytes a second are 15 s of listing, and each of
        // their files is synced to disk: under a loaded machine's disk the
        // cycle has taken more than a minute, so the bound is wide.
        runCycle(true, 240000);
        ++cycles;
        if (cycles == 1 && c.cut) {
            EXPECT_GT(vesk().size(), 0);
            EXPECT_LT(vesk().size(), c.count) << "the first listing is cut";
        }
    }
    if (c.cut)
        EXPECT_GT(cycles, 1) << "a cut listing takes more than one cycle";
    else
        EXPECT_EQ(cycles, 1) << "the wait for the final OK took the whole listing";
    QList<QByteArray> expected;
    for (const auto& entry : store)
        expected << entry.text;
    std::sort(expected.begin(), expected.end());
    // All but the first cycle's files come from entries the modem now lists as read.
    QList<QByteArray> texts;
    for (const QString& name : vesk())
        texts << fileBytes(m_dir.file(name)).split('\n').value(1).chopped(1);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, expected);
    QList<int> deleted = deletedPositions();
    std::sort(deleted.begin(), deleted.end());
    QList<int> all;
    for (int i = 1; i <= c.count; ++i)
        all << i;
    EXPECT_EQ(deleted, all);
    EXPECT_EQ(m_sim.logged("event").contains("listing cut"), c.cut);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Gateway, GatewaySmsOnceLongListing,
    ::testing::Values(
        LongListing{
            "TwoHundredAt960BytesPerSecondClosedOnTime", {"--line-speed", "960"}, 200, 0, true},
        LongListing{"TwoHundredAt960BytesPerSecondWithinTheWait",
                    {"--line-speed", "960"},
                    200,
                    60000,
                    false},
        LongListing{"SlowSimBeyondTheWait", {"--sim-delay", "150"}, 30, 500, true}),
    [](const auto& info) { return std::string(info.param.name); });

enum class FirstCycleEnd { KilledAfterListing, KilledAfterTwoFiles, ProgramFolderReadOnly };

const char* endName(FirstCycleEnd end) {
    switch (end) {
    case FirstCycleEnd::KilledAfterListing:
        return "KilledAfterListing";
    case FirstCycleEnd::KilledAfterTwoFiles:
        return "KilledAfterTwoFiles";
    case FirstCycleEnd::ProgramFolderReadOnly:
        break;
    }
    return "ProgramFolderReadOnly";
}

void PrintTo(FirstCycleEnd end, std::ostream* os) {
    *os << endName(end);
}

class GatewaySmsOnceAfterFailure : public GatewaySmsOnce,
                                   public ::testing::WithParamInterface<FirstCycleEnd> {};

TEST_P(GatewaySmsOnceAfterFailure, NextCycleSortsWhatTheFirstDidNotAndDeletesOnlySorted) {
    QList<ModemSimulator::StoreEntry> store;
    for (int i = 1; i <= 6; ++i)
        store << unread(i, "vesk 000" + QByteArray::number(i));
    ASSERT_TRUE(m_sim.start(store)) << m_sim.errorString().toStdString();

    switch (GetParam()) {
    case FirstCycleEnd::KilledAfterListing: {
        auto cycle = makeCycle(m_sim.devicePath(), true);
        cycle->forceCheck();
        ASSERT_TRUE(runUntil([&] { return cycle->listing().parse().finished; }, 10000));
        break; // the gateway ends here, before its processing step
    }
    case FirstCycleEnd::KilledAfterTwoFiles: {
        int files = 0;
        setPauseFunction([&](int ms) {
            if (ms == 1000 && ++files == 2)
                throw std::runtime_error("killed");
        });
        runCycle();
        setPauseFunction([](int) {});
        ASSERT_EQ(vesk().size(), 2);
        break;
    }
    case FirstCycleEnd::ProgramFolderReadOnly: {
        ASSERT_EQ(::chmod(m_dir.path().toLocal8Bit().constData(), 0555), 0);
        {
            WithoutFileOverride readOnly;
            runCycle();
        }
        ::chmod(m_dir.path().toLocal8Bit().constData(), 0755);
        EXPECT_TRUE(vesk().isEmpty());
        EXPECT_FALSE(QFile::exists(m_dir.file("pendientes.txt")));
        EXPECT_FALSE(m_errors.isEmpty());
        m_errors.clear();
        break;
    }
    }
    EXPECT_TRUE(deletedPositions().isEmpty()) << "nothing deleted by the first cycle";
    ASSERT_EQ(m_sim.store().size(), 6);
    m_errors.clear();

    runCycle();
    QList<QByteArray> expected;
    for (const auto& entry : store)
        expected << entry.text;
    QList<QByteArray> texts;
    for (const QString& name : vesk())
        texts << fileBytes(m_dir.file(name)).split('\n').value(1).chopped(1);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, expected) << "each report once";
    EXPECT_EQ(deletedPositions(), (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(m_sim.store().isEmpty());
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Gateway, GatewaySmsOnceAfterFailure,
                         ::testing::Values(FirstCycleEnd::KilledAfterListing,
                                           FirstCycleEnd::KilledAfterTwoFiles,
                                           FirstCycleEnd::ProgramFolderReadOnly),
                         [](const auto& info) { return std::string(endName(info.param)); });

QStringList g_warnings;
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        g_warnings << text;
}

TEST_F(GatewaySmsOnce, ModemThatRefusesTextModeHasNothingSortedNorDeleted) {
    QList<ModemSimulator::StoreEntry> store{unread(1, "vesk 0001"), unread(2, "vesk 0002"),
                                            unread(3, "Ch 0003")};
    ASSERT_TRUE(m_sim.start(store, {"--pdu-only"})) << m_sim.errorString().toStdString();
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    runCycle();
    runCycle();
    qInstallMessageHandler(previous);

    EXPECT_TRUE(m_sim.logged("cmd").contains("at+cmgf=1"));
    EXPECT_TRUE(vesk().isEmpty());
    EXPECT_TRUE(deletedPositions().isEmpty());
    EXPECT_EQ(m_sim.store().size(), 3);
    const QStringList refusals = g_warnings.filter("refused text mode");
    ASSERT_EQ(refusals.size(), 1) << g_warnings.join("|").toStdString();
    EXPECT_TRUE(refusals[0].contains("ERROR")) << refusals[0].toStdString();
}

} // namespace
