#include "alarm_conversion.h"
#include "ansi_text_file.h"
#include "case_name.h"
#include "io_error.h"
#include "modem_listing.h"
#include "pause.h"
#include "program_dir_fixture.h"
#include "program_start.h"
#include "sorting_pass.h"
#include "staged_file.h"
#include "timestamp_name.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::gateway;

namespace {

using tplus::test::PrintTo;

const QByteArray kHeader = "+CMGL: 3,\"REC UNREAD\",\"+34600111222\",,\"08/05/07,08:40:12+08\"";
const QByteArray kAlarmLine1 = "\"REC UNREAD\",\"1000\",,\"08/05/07,08:40:12+08\"";

QByteArray header(int index, const QByteArray& status = "REC UNREAD",
                  const QByteArray& sender = "+34600111222") {
    return "+CMGL: " + QByteArray::number(index) + ",\"" + status + "\",\"" + sender +
           "\",,\"08/05/07,08:40:12+08\"";
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing " + path.toLocal8Bit() + ">";
    return file.readAll();
}

QByteArray crlf(const QList<QByteArray>& lines) {
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

// A program folder with "histo", a clock that the pauses move on, and the
// program starts recorded.
class GatewaySortingPass : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(m_dir.path()).mkpath("histo");
        setPauseFunction([this](int ms) {
            m_pauses << ms;
            m_now = m_now.addMSecs(ms);
        });
        setProgramStarter([this](const ProgramStartRequest& request) {
            m_started << request.name;
            EXPECT_EQ(request.window, WindowMode::Hidden);
            return true;
        });
    }
    void TearDown() override {
        setPauseFunction({});
        setProgramStarter({});
    }
    SortingPass pass(const QString& alarmDirectory = QString()) {
        return SortingPass(m_dir.path(), alarmDirectory, [this] { return m_now; });
    }
    QStringList files(const QString& filter) const {
        return QDir(m_dir.path()).entryList({filter}, QDir::Files, QDir::Name);
    }
    QString name(qint64 msAfterStart) const {
        return timestampName(m_start.addMSecs(msAfterStart));
    }

    test::ProgramDir m_dir{false};
    const QDateTime m_start{QDate(2026, 12, 24), QTime(10, 0)};
    QDateTime m_now = m_start;
    QList<int> m_pauses;
    QStringList m_started;
};

TEST(GatewayAlarmTimeCode, CountsSecondsFromTheLastDayOf1979) {
    EXPECT_EQ(alarmTimeCode(QDateTime(QDate(1980, 1, 1), QTime(0, 0))), "00015180");
    EXPECT_EQ(alarmTimeCode(QDateTime(QDate(2008, 5, 7), QTime(0, 0))), "35539C80");
    EXPECT_EQ(alarmTimeCode(QDateTime(QDate(2008, 5, 7), QTime(12, 34))), "35544D38");
}

TEST(GatewayAlarmStateText, NamesTheKnownCodes) {
    EXPECT_EQ(alarmStateText("02", "04"), "Ch02 Bajo");
    EXPECT_EQ(alarmStateText("02", "05"), "Ch02 Alto");
    EXPECT_EQ(alarmStateText("11", "06"), "Ch11 Bajo o Alto");
    EXPECT_EQ(alarmStateText("03", "07"), "Ch03 C.M.N.");
    EXPECT_EQ(alarmStateText("03", "08"), "08");
}

TEST_F(GatewaySortingPass, WorkedAlarmExampleGivesTheAlarmFileAndHistory) {
    const QByteArray text = "12:34 Ch alarm \"ABCDEFGHIJKLMNOP0205FFEE070508\" end";
    const SortingOutcome outcome = pass().run({"at+cmgl=\"all\"\r", "", kHeader, text, "", "OK"});

    ASSERT_EQ(files("alarma*.sms"), QStringList{"alarma" + name(0) + ".sms"});
    EXPECT_EQ(
        fileBytes(m_dir.file("alarma" + name(0) + ".sms")),
        crlf({kAlarmLine1, "<FT>", "E#66#35544D38##D#C#0#V#Ch02 Alto#+34600111222", "</FT>"}));
    EXPECT_TRUE(files("*.vesk").isEmpty());
    EXPECT_EQ(outcome.history, (QList<QByteArray>{kHeader, text}));
    // The entry's history is made with its alarm file.
    const QString history = m_dir.file("histo/histo" + name(0) + ".txt");
    EXPECT_EQ(outcome.historyFiles, QStringList{history});
    EXPECT_EQ(fileBytes(history), crlf({kHeader, text}));
    EXPECT_EQ(fileBytes(m_dir.file("debug.txt")), crlf({kHeader, text}));
    EXPECT_EQ(m_pauses, (QList<int>{1000, 5000}));
    EXPECT_EQ(m_started, (QStringList{"corvath.exe", "vesk.exe"}));
}

// A link planted at a name the pass writes, aimed at a file of the gateway's
// user: nothing is written through it, and the pass says why it stopped.
TEST_F(GatewaySortingPass, NoWriteGoesThroughALinkPlantedAtItsNames) {
    QTemporaryDir outside;
    const QString kept = outside.filePath("secret");
    const QByteArray text = "12:34 vesk report and Ch alarm \"ABCDEFGHIJKLMNOP0205FFEE070508\"";
    for (const QString& planted : {QStringLiteral("debug.txt"), "histo/histo" + name(1000) + ".txt",
                                   name(1000) + ".vesk", "alarma" + name(0) + ".sms"}) {
        // Each name on a program folder of its own, as a first pass finds it.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.file("histo"));
        m_now = m_start;
        {
            QFile file(kept);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("KEEP");
        }
        const QString at = m_dir.file(planted);
        ASSERT_TRUE(QFile::link(kept, at)) << planted.toStdString();
        QString stopped;
        try {
            pass().run({kHeader, text});
        } catch (const SortingStopped& e) {
            stopped = e.text();
        }
        EXPECT_EQ(fileBytes(kept), "KEEP") << planted.toStdString();
        EXPECT_TRUE(QFileInfo(at).isSymLink()) << planted.toStdString();
        // A fixed name is refused; a fresh one passes the taken name by.
        if (planted == QLatin1String("debug.txt")) {
            EXPECT_TRUE(stopped.contains(cannotCreateFileText(at, "The name is a symbolic link")))
                << stopped.toStdString();
        }
    }
}

TEST_F(GatewaySortingPass, ChannelAlarmThatIsAlsoAReportGivesAlarmThenMessageFile) {
    const QByteArray text = "07:05 Ch ECU \"0000000000000000010400000A0B0C\"";
    pass().run({kHeader, text});
    EXPECT_EQ(files("alarma*.sms"), QStringList{"alarma" + name(0) + ".sms"});
    EXPECT_EQ(files("*.vesk"), QStringList{name(1000) + ".vesk"});
    EXPECT_EQ(fileBytes(m_dir.file(name(1000) + ".vesk")), crlf({kHeader, text}));
    EXPECT_EQ(m_pauses, (QList<int>{1000, 1000, 5000}));
}

TEST_F(GatewaySortingPass, MarkersAreSubstringsWithoutRegardToCase) {
    const QByteArray much = "08:15 so much \"00000000000000000104AABB0A0B0C\"";
    const QByteArray secure = "a secure line";
    const QByteArray report = "VESK00001234 \xf1 bytes as received";
    const QByteArray plain = "nothing to see";
    pass().run({header(1), much, header(2), secure, header(3), report, header(4), plain});

    ASSERT_EQ(files("alarma*.sms").size(), 1);
    EXPECT_EQ(fileBytes(m_dir.file("alarma" + name(0) + ".sms")),
              crlf({"\"REC UNREAD\",\"1000\",,\"08/05/07,08:40:12+08\"", "<FT>",
                    "E#66#3DD0B884##D#C#0#V#Ch01 Bajo#+34600111222", "</FT>"}));
    EXPECT_EQ(files("*.vesk"), (QStringList{name(1000) + ".vesk", name(2000) + ".vesk"}));
    EXPECT_EQ(fileBytes(m_dir.file(name(1000) + ".vesk")), crlf({header(2), secure}));
    EXPECT_EQ(fileBytes(m_dir.file(name(2000) + ".vesk")), crlf({header(3), report}));
    EXPECT_EQ(fileBytes(m_dir.file("debug.txt")),
              crlf({header(1), much, header(2), secure, header(3), report, header(4), plain}));
}

TEST_F(GatewaySortingPass, StateCodeAndAlarmTimeEdgeCases) {
    // State code 08 stays as it is; a text without hh:mm takes the current time.
    pass().run({header(1), "xx Ch \"000000000000000002080000070508\""});
    ASSERT_EQ(files("alarma*.sms").size(), 1);
    EXPECT_EQ(fileBytes(m_dir.file("alarma" + name(0) + ".sms")),
              crlf({"\"REC UNREAD\",\"1000\",,\"08/05/07,08:40:12+08\"", "<FT>",
                    "E#66#585F98A0##D#C#0#V#08#+34600111222", "</FT>"}));
}

// An alarm the modem listed to a gateway that stopped before sorting it
// comes back read: its sender is where an unread one has it.
struct AlarmHeaderCase {
    const char* name;
    QByteArray header;
    QByteArray line1;
    QByteArray sender;
};

class GatewayAlarmSender : public ::testing::TestWithParam<AlarmHeaderCase> {};

TEST_P(GatewayAlarmSender, IsTakenFromItsPlaceWhateverTheStatus) {
    const AlarmConversion alarm =
        convertAlarm(GetParam().header, "12:34 Ch \"ABCDEFGHIJKLMNOP0205FFEE070508\"", QDateTime());
    ASSERT_TRUE(alarm.ok()) << alarm.error.toStdString();
    EXPECT_EQ(alarm.lines.value(0), GetParam().line1);
    EXPECT_EQ(alarm.lines.value(2), "E#66#35544D38##D#C#0#V#Ch02 Alto#" + GetParam().sender);
}

INSTANTIATE_TEST_SUITE_P(
    Status, GatewayAlarmSender,
    ::testing::Values(AlarmHeaderCase{"unread", kHeader, kAlarmLine1, "+34600111222"},
                      AlarmHeaderCase{"read", header(3, "REC READ"),
                                      "\"REC READ\",\"1000\",,\"08/05/07,08:40:12+08\"",
                                      "+34600111222"},
                      AlarmHeaderCase{"read_short_number", header(12, "REC READ", "600"),
                                      "\"REC READ\",\"1000\",,\"08/05/07,08:40:12+08\"", "600"},
                      AlarmHeaderCase{"unread_number_cut_at_20",
                                      header(1, "REC UNREAD", "123456789012345678901"),
                                      "\"REC UNREAD\",\"10001\",,\"08/05/07,08:40:12+08\"",
                                      "12345678901234567890"}),
    [](const ::testing::TestParamInfo<AlarmHeaderCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(GatewaySortingPass, InvalidDateInTheQuotedFieldTakesTheCurrentTime) {
    pass().run({header(1), "12:34 Ch \"000000000000000002050000000D08\""}); // day 0, month 13
    EXPECT_EQ(fileBytes(m_dir.file("alarma" + name(0) + ".sms")),
              crlf({"\"REC UNREAD\",\"1000\",,\"08/05/07,08:40:12+08\"", "<FT>",
                    "E#66#585F98A0##D#C#0#V#Ch02 Alto#+34600111222", "</FT>"}));
}

TEST_F(GatewaySortingPass, UnreadableAlarmIsKeptInHistoryAndTheRestIsSorted) {
    const QByteArray bad = "12:34 Ch \"00000000000000000205ZZ00070508\""; // 21-22 "ZZ"
    const QByteArray shortText = "12:34 Ch short";
    const QByteArray report = "vesk 0001";
    const SortingOutcome outcome =
        pass().run({header(1), bad, header(2), shortText, header(3), report});
    EXPECT_TRUE(files("alarma*.sms").isEmpty());
    EXPECT_EQ(files("*.vesk"), QStringList{name(0) + ".vesk"});
    EXPECT_EQ(outcome.history.size(), 6);
    ASSERT_EQ(outcome.unreadAlarms.size(), 2);
    EXPECT_TRUE(outcome.unreadAlarms[0].startsWith("'$ZZ' is not a valid integer value"));
    EXPECT_TRUE(outcome.unreadAlarms[1].startsWith("'$' is not a valid integer value"));
    EXPECT_EQ(m_started, (QStringList{"corvath.exe", "vesk.exe"}));
}

TEST_F(GatewaySortingPass, HeaderOnTheLastLineHasAnEmptyText) {
    pass().run({"OK", header(7)});
    EXPECT_EQ(fileBytes(m_dir.file("histo/histo" + name(0) + ".txt")), crlf({header(7), ""}));
    EXPECT_TRUE(files("*.vesk").isEmpty());
    EXPECT_TRUE(files("alarma*").isEmpty());
}

TEST_F(GatewaySortingPass, NoUnreadEntryStillStartsTheAnalyzer) {
    pass().run({header(1, "REC READ"), "vesk old", header(2, "rec unread"), "vesk lower case"});
    EXPECT_TRUE(files("*").isEmpty()) << files("*").join(",").toStdString();
    EXPECT_TRUE(QDir(m_dir.file("histo")).isEmpty());
    EXPECT_EQ(m_pauses, QList<int>{5000});
    EXPECT_EQ(m_started, QStringList{"vesk.exe"});
}

TEST_F(GatewaySortingPass, AlarmFilesGoUnderTheAlarmDirectoryAndNeverReplaceOne) {
    QDir(m_dir.path()).mkpath("alarmas");
    const QString prefix = m_dir.file("alarmas") + "/";
    QFile existing(prefix + "alarma" + name(0) + ".sms");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("earlier");
    existing.close();
    const SortingOutcome outcome =
        pass(prefix).run({header(1), "12:34 Ch \"000000000000000002050000070508\""});
    ASSERT_EQ(outcome.alarmFiles.size(), 1);
    EXPECT_TRUE(outcome.alarmFiles[0].startsWith(prefix + "alarma"));
    EXPECT_EQ(fileBytes(existing.fileName()), "earlier");
    EXPECT_EQ(QDir(prefix).entryList(QDir::Files).size(), 2);
}

TEST_F(GatewaySortingPass, FileThatCannotBeMadeStopsThePass) {
    const QByteArray report = "vesk first";
    try {
        pass("/nonexistent-alarm-dir/")
            .run({header(1), report, header(2), "12:34 Ch \"000000000000000002050000070508\"",
                  header(3), "vesk never"});
        FAIL() << "the pass should stop";
    } catch (const OperationError& error) {
        const QString expectedStart =
            "Cannot create file \"/nonexistent-alarm-dir/alarma" + name(1000) + ".sms\". ";
        EXPECT_TRUE(error.text().startsWith(expectedStart)) << error.text().toStdString();
        EXPECT_GT(error.text().size(), expectedStart.size()) << "the reason follows";
    }
    EXPECT_EQ(files("*.vesk"), QStringList{name(0) + ".vesk"}) << "files written stay";
    // The sorted entry's history stays with its file; the others have none.
    EXPECT_EQ(QDir(m_dir.file("histo")).entryList(QDir::Files),
              QStringList{"histo" + name(0) + ".txt"});
    EXPECT_EQ(fileBytes(m_dir.file("histo/histo" + name(0) + ".txt")), crlf({header(1), report}));
    EXPECT_FALSE(QFile::exists(m_dir.file("debug.txt")));
    EXPECT_TRUE(m_started.isEmpty());
}

TEST_F(GatewaySortingPass, EntriesAStoppedPassLeftAreSortedByTheNextPass) {
    const QByteArray alarm = "12:34 Ch \"000000000000000002050000070508\"";
    try {
        pass("/nonexistent-alarm-dir/")
            .run({"date", header(1), "vesk first", header(2), alarm, "", header(3), "vesk never",
                  "OK"});
        FAIL() << "the pass should stop";
    } catch (const OperationError& error) {
        EXPECT_TRUE(error.text().contains("2 entries not yet sorted are kept in")) << error.what();
    }
    // The modem now lists them as read: only the kept copy can bring them back.
    EXPECT_EQ(fileBytes(m_dir.file("pendientes.txt")),
              crlf({header(2), alarm, header(3), "vesk never"}));

    const SortingOutcome next = pass().run({"date", header(4, "REC READ"), "vesk old", "OK"});
    EXPECT_EQ(next.alarmFiles.size(), 1);
    ASSERT_EQ(next.messageFiles.size(), 1);
    EXPECT_EQ(fileBytes(next.messageFiles.first()), crlf({header(3), "vesk never"}));
    EXPECT_EQ(next.history, QList<QByteArray>({header(2), alarm, header(3), "vesk never"}));
    EXPECT_FALSE(QFile::exists(m_dir.file("pendientes.txt")));
    EXPECT_EQ(files("*.vesk").size(), 2) << "the first pass's file and the kept entry's";
}

// What a stopped pass keeps, the next pass sorts exactly as the stopped one
// would have: a header with a line break of its own stays one header, and a
// text that reads as a header too is kept once.
TEST_F(GatewaySortingPass, KeptEntriesAreSortedAsTheListingHadThem) {
    const QByteArray alarm = "12:34 Ch \"000000000000000002050000070508\"";
    struct Case {
        const char* name;
        QList<QByteArray> listing; // stops at the alarm
        QList<QByteArray> history; // of the next pass
        QList<QByteArray> messageFile;
    };
    const Case cases[] = {
        {"a header with a lone LF",
         {header(1), alarm, "REC UN\n" + header(2), "vesk 2"},
         {header(1), alarm, "REC UN\n" + header(2), "vesk 2"},
         {"REC UN\n" + header(2), "vesk 2"}},
        {"a text that reads as a header",
         {header(1), alarm, header(2), "vesk REC UN", "vesk 3"},
         {header(1), alarm, header(2), "vesk REC UN", "vesk REC UN", "vesk 3"},
         {"vesk REC UN", "vesk 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(pass("/nonexistent-alarm-dir/").run(c.listing), OperationError);
        const SortingOutcome next = pass().run({});
        EXPECT_EQ(next.history, c.history);
        EXPECT_EQ(next.alarmFiles.size(), 1);
        ASSERT_FALSE(next.messageFiles.isEmpty());
        EXPECT_EQ(fileBytes(next.messageFiles.last()), crlf(c.messageFile));
        for (const QString& file : files("*.vesk") + files("*.sms"))
            QFile::remove(m_dir.file(file));
    }
}

TEST_F(GatewaySortingPass, MissingHistoFolderStopsBeforeAnyProgramStarts) {
    QDir(m_dir.file("histo")).removeRecursively();
    EXPECT_THROW(pass().run({header(1), "vesk 1"}), IoError);
    EXPECT_TRUE(m_started.isEmpty());
}

// The modem's own bytes, as the cycle parses them.
ParsedListing modemOutput(const QList<QByteArray>& lines) {
    ModemListing listing;
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    listing.appendReceived(bytes);
    return listing.parse();
}

TEST_F(GatewaySortingPass, LedgerSortsEachSimEntryOnceAndOffersOnlySortedForDeletion) {
    SortingPass first = pass();
    first.setLedgerPath(m_dir.file("sms_sorted.txt"));
    // 1 unread, 2 read and never sorted, 3 cut off by the end of the output.
    const SortingOutcome one =
        first.runListing(modemOutput({"at+cmgl=\"all\"\r", header(1), "vesk one",
                                      header(2, "REC READ"), "vesk two", header(3), "vesk thr"}));
    EXPECT_EQ(one.history,
              (QList<QByteArray>{header(1), "vesk one", header(2, "REC READ"), "vesk two"}));
    EXPECT_EQ(one.messageFiles.size(), 2);
    EXPECT_EQ(one.deletablePositions, (QList<int>{1, 2}));
    EXPECT_EQ(fileBytes(m_dir.file("sms_sorted.txt")),
              crlf({"1\t+34600111222\t08/05/07,08:40:12+08\tvesk one",
                    "2\t+34600111222\t08/05/07,08:40:12+08\tvesk two"}));

    // The next listing shows all as read (3 now whole): only 3 is sorted,
    // and the whole listing forgets what left the SIM (position 1).
    const SortingOutcome two = pass().runListing(ParsedListing{}); // no ledger: nothing
    EXPECT_TRUE(two.history.isEmpty());
    SortingPass next = pass();
    next.setLedgerPath(m_dir.file("sms_sorted.txt"));
    const SortingOutcome three =
        next.runListing(modemOutput({"at+cmgl=\"all\"\r", header(2, "REC READ"), "vesk two",
                                     header(3, "REC READ"), "vesk three", "", "OK"}));
    EXPECT_EQ(three.history, (QList<QByteArray>{header(3, "REC READ"), "vesk three"}));
    ASSERT_EQ(three.messageFiles.size(), 1);
    EXPECT_EQ(fileBytes(three.messageFiles[0]), crlf({header(3, "REC READ"), "vesk three"}));
    EXPECT_EQ(three.deletablePositions, (QList<int>{2, 3}));
    EXPECT_EQ(fileBytes(m_dir.file("sms_sorted.txt")),
              crlf({"2\t+34600111222\t08/05/07,08:40:12+08\tvesk two",
                    "3\t+34600111222\t08/05/07,08:40:12+08\tvesk three"}));
    EXPECT_EQ(files("*.vesk").size(), 3);
}

// Each entry's history is a file of its own, made with its other files:
// the pass's history is the sum of them, each entry in one.
TEST_F(GatewaySortingPass, EachEntryHasAHistoryFileOfItsOwn) {
    const QByteArray alarm = "12:34 Ch \"000000000000000002050000070508\"";
    const SortingOutcome outcome =
        pass().run({header(1), "hola", header(2), alarm, header(3), "vesk 3"});
    EXPECT_EQ(outcome.historyFiles,
              (QStringList{m_dir.file("histo/histo" + name(0) + ".txt"),
                           m_dir.file("histo/histo" + name(1) + ".txt"), // name(0) is taken
                           m_dir.file("histo/histo" + name(1000) + ".txt")}));
    const QList<QList<QByteArray>> each{
        {header(1), "hola"}, {header(2), alarm}, {header(3), "vesk 3"}};
    ASSERT_EQ(outcome.historyFiles.size(), each.size());
    for (qsizetype i = 0; i < each.size(); ++i)
        EXPECT_EQ(fileBytes(outcome.historyFiles[i]), crlf(each[i]));
    EXPECT_EQ(fileBytes(m_dir.file("debug.txt")),
              crlf({header(1), "hola", header(2), alarm, header(3), "vesk 3"}));
}

TEST_F(GatewaySortingPass, MissingHistoFolderKeepsEveryEntryForTheNextPass) {
    QDir(m_dir.file("histo")).removeRecursively();
    SortingPass sorting = pass();
    sorting.setLedgerPath(m_dir.file("sms_sorted.txt"));
    try {
        sorting.runListing(modemOutput({header(1), "hola", header(2), "vesk 2", "", "OK"}));
        FAIL() << "the pass should stop";
    } catch (const SortingStopped& stopped) {
        EXPECT_TRUE(stopped.keptAll()) << stopped.what();
    }
    // No entry got its history, so none has a file: both live in the kept entries.
    EXPECT_TRUE(files("*.vesk").isEmpty());
    EXPECT_EQ(fileBytes(m_dir.file("pendientes.txt")),
              crlf({header(1), "hola", header(2), "vesk 2"}));
    EXPECT_EQ(fileBytes(m_dir.file("sms_sorted.txt")),
              crlf({"1\t+34600111222\t08/05/07,08:40:12+08\thola",
                    "2\t+34600111222\t08/05/07,08:40:12+08\tvesk 2"}));
}

// A kill while kept entries were sorted: the one recorded as sorted has its
// staged files made visible and is not sorted again; the rest is.
TEST_F(GatewaySortingPass, KeptEntryRecordedAsSortedIsNotSortedAgain) {
    const QString message = m_dir.file(name(0) + ".vesk");
    const QString history = m_dir.file("histo/histo" + name(0) + ".txt");
    stageFile(message, {header(1), "vesk 1"});
    stageFile(history, {header(1), "vesk 1"});
    const QString historyDone = m_dir.file("histo/histo0.txt");
    {
        QFile file(historyDone);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(crlf({header(4), "vesk 4"}));
    }
    QFile pending(m_dir.file("pendientes.txt"));
    ASSERT_TRUE(pending.open(QIODevice::WriteOnly));
    pending.write(crlf({"\t" + QFile::encodeName(historyDone) + "\t", // sorted, all visible
                        "\t" + QFile::encodeName(message) + "\t" + QFile::encodeName(history),
                        header(2), "vesk 2"}));
    pending.close();
    m_now = m_start.addSecs(10);

    const SortingOutcome next = pass().run(QList<QByteArray>{});
    EXPECT_EQ(fileBytes(message), crlf({header(1), "vesk 1"}));
    EXPECT_EQ(fileBytes(history), crlf({header(1), "vesk 1"}));
    EXPECT_EQ(next.history, (QList<QByteArray>{header(2), "vesk 2"}));
    EXPECT_EQ(files("*.vesk").size(), 2);
    EXPECT_EQ(QDir(m_dir.file("histo")).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(stagedFilesIn(m_dir.path()).isEmpty());
    EXPECT_FALSE(QFile::exists(m_dir.file("pendientes.txt")));
}

TEST_F(GatewaySortingPass, UnconvertibleAlarmGoesToRejectedWithItsReason) {
    const QByteArray bad = "12:34 Ch \"00000000000000000205ZZ00070508\"";
    SortingPass sorting = pass();
    sorting.setLedgerPath(m_dir.file("sms_sorted.txt"));
    const SortingOutcome outcome =
        sorting.runListing(modemOutput({header(4), bad, header(5), "vesk 5", "", "OK"}));
    ASSERT_EQ(outcome.rejectedFiles.size(), 1);
    EXPECT_EQ(outcome.rejectedFiles[0], m_dir.file("rejected/alarma" + name(0) + ".sms"));
    EXPECT_EQ(fileBytes(outcome.rejectedFiles[0]),
              crlf({header(4), bad, "'$ZZ' is not a valid integer value"}));
    EXPECT_TRUE(files("alarma*.sms").isEmpty());
    EXPECT_EQ(outcome.messageFiles.size(), 1);
    EXPECT_EQ(outcome.deletablePositions, (QList<int>{4, 5}));
}

TEST_F(GatewaySortingPass, KeptEntriesComeBackByteForByte) {
    const QByteArray alarm = "12:34 Ch \"000000000000000002050000070508\"";
    const QByteArray loneCr = "vesk with a lone\rCR";
    const QByteArray loneLf = "vesk with a lone\nLF and a \\ and a\ttab";
    EXPECT_THROW(pass("/nonexistent-alarm-dir/")
                     .run({header(1), alarm, header(2), loneCr, header(3), loneLf}),
                 SortingStopped);
    const SortingOutcome next = pass().run(QList<QByteArray>{});
    ASSERT_EQ(next.messageFiles.size(), 2);
    EXPECT_EQ(fileBytes(next.messageFiles[0]), crlf({header(2), loneCr}));
    EXPECT_EQ(fileBytes(next.messageFiles[1]), crlf({header(3), loneLf}));
    EXPECT_EQ(next.alarmFiles.size(), 1);
    EXPECT_FALSE(QFile::exists(m_dir.file("pendientes.txt")));
}

TEST_F(GatewaySortingPass, StoppedPassTellsWhetherEverythingUnsortedWasKept) {
    const QByteArray alarm = "12:34 Ch \"000000000000000002050000070508\"";
    try {
        pass("/nonexistent-alarm-dir/").run({header(1), alarm, header(2), "vesk 2"});
        FAIL() << "the pass should stop";
    } catch (const SortingStopped& stopped) {
        EXPECT_TRUE(stopped.keptAll());
    }
    // A program folder that is gone: neither the file nor the kept entries.
    try {
        SortingPass(m_dir.file("gone"), QString(), [this] {
            return m_now;
        }).run({header(2), "vesk 2"});
        FAIL() << "the pass should stop";
    } catch (const SortingStopped& stopped) {
        EXPECT_FALSE(stopped.keptAll());
        EXPECT_TRUE(stopped.text().contains("could not be kept")) << stopped.what();
    }
}

// What a kill leaves at each step of sorting one entry, and what the next
// pass makes of it: the alarm and the message file once each.
enum class KilledAfter { Staging, Recording, Publishing };
struct KillWindow {
    const char* name;
    KilledAfter after;
};

class GatewaySortingAfterAKill : public GatewaySortingPass,
                                 public ::testing::WithParamInterface<KillWindow> {};

TEST_P(GatewaySortingAfterAKill, EachFileOfTheEntryAppearsOnce) {
    const QByteArray text = "07:05 Ch ECU \"0000000000000000010400000A0B0C\"";
    const QString alarm = m_dir.file("alarma" + name(0) + ".sms");
    const QString message = m_dir.file(name(1000) + ".vesk");
    const QByteArray identity = "4\t+34600111222\t08/05/07,08:40:12+08\t" + text;
    QList<QByteArray> ledger;
    switch (GetParam().after) {
    case KilledAfter::Staging:
        stageFile(alarm, {"half made"});
        stageFile(message, {header(4), text});
        break;
    case KilledAfter::Recording:
        stageFile(alarm, {"as converted"});
        stageFile(message, {header(4), text});
        ledger << identity + "\t" + alarm.toLocal8Bit() + "\t" + message.toLocal8Bit();
        break;
    case KilledAfter::Publishing:
        writeRawLines(alarm, {"as converted"});
        writeRawLines(message, {header(4), text});
        ledger << identity + "\t" + alarm.toLocal8Bit() + "\t" + message.toLocal8Bit();
        break;
    }
    if (!ledger.isEmpty())
        writeRawLines(m_dir.file("sms_sorted.txt"), ledger);
    m_now = m_now.addSecs(60);

    SortingPass next = pass();
    next.setLedgerPath(m_dir.file("sms_sorted.txt"));
    const SortingOutcome outcome =
        next.runListing(modemOutput({"at+cmgl=\"all\"\r", header(4, "REC READ"), text, "", "OK"}));

    EXPECT_EQ(files("alarma*.sms").size(), 1) << files("*").join(' ').toStdString();
    EXPECT_EQ(files("*.vesk").size(), 1) << files("*").join(' ').toStdString();
    EXPECT_TRUE(QDir(m_dir.path()).entryList({".*.staged"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(outcome.deletablePositions, QList<int>{4});
    const bool sortedAgain = GetParam().after == KilledAfter::Staging;
    EXPECT_EQ(outcome.messageFiles.size(), sortedAgain ? 1 : 0);
    if (!sortedAgain) {
        EXPECT_EQ(fileBytes(message), crlf({header(4), text}));
    }
    EXPECT_EQ(fileBytes(m_dir.file("sms_sorted.txt")), crlf({identity}));
}

INSTANTIATE_TEST_SUITE_P(Step, GatewaySortingAfterAKill,
                         ::testing::Values(KillWindow{"staging", KilledAfter::Staging},
                                           KillWindow{"recording", KilledAfter::Recording},
                                           KillWindow{"publishing", KilledAfter::Publishing}),
                         [](const ::testing::TestParamInfo<KillWindow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
