#include "analyzer_fixture.h"
#include "ansi_text_file.h"
#include "error_hub.h"
#include "expected_problems.h"
#include "message_file.h"
#include "statement_faults.h"
#include "tmpfs_folder.h"
#include "vesk_program.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLockFile>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::analyzer;
using tplus::test::headerLine;
using tplus::test::RecordFields;
using tplus::test::recordFor;
using tplus::test::reportText;

namespace {

TEST(AnalyzerMessageFile, PhoneNumberFromTheHeaderLine) {
    struct Case {
        QString line;
        const char* phone;
    };
    const Case cases[] = {
        {"+CMGL: 1,\"REC UNREAD\",\"+99912345678\",,\"08/05/07,08:40:12+08\"", "99912345678"},
        {"+CMGL: 3,\"REC READ\",\"+0034600111222\",,\"08/05/07,08:40:12+08\"", "0034600111222"},
        // The character after the opening quote is skipped whatever it is.
        {"+CMGL: 1,\"REC UNREAD\",\"0034600\",,\"x\"", "034600"},
        // Without the marker: from position 8 on, less the last character.
        {"ABCDEFG600111\"rest", "600111"},
        {"ABCDEFG600111", "60011"},
        {"short", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(phoneNumberFromHeader(c.line), c.phone);
    }
}

// The text after the header line, its lines joined directly, whatever ends them.
TEST(AnalyzerMessageFile, TextFromTheBytesOfTheFile) {
    struct Case {
        QByteArray content;
        const char* phone;
        QString text;
    };
    const QByteArray header = "+CMGL: 1,\"REC UNREAD\",\"+34600\",,\"x\"";
    const Case cases[] = {
        {header + "\r\nvesk0012,\r\n01\r\n", "34600", "vesk0012,01"},
        {header + "\nab\rcd", "34600", "abcd"},
        {header + "\r\n\x80 5\r\n", "34600", QStringLiteral("\u20AC 5")}, // Windows-1252
        {header, "34600", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        const MessageFile message = messageFileFrom(c.content);
        EXPECT_EQ(message.phoneNumber, c.phone);
        EXPECT_EQ(message.text, c.text);
    }
}

TEST(AnalyzerPassSummary, OneLineWithTheCountsOfThePass) {
    struct Case {
        QStringList analysed;
        QStringList rejected;
        int readings;
        const char* line;
        QStringList alreadyStored = {};
    } cases[] = {
        {{}, {}, 0, "0 files: 0 readings stored, 0 files rejected"},
        {{"a.vesk"}, {}, 1, "1 file: 1 reading stored, 0 files rejected"},
        {{"a", "b", "c"}, {"b"}, 5, "3 files: 5 readings stored, 1 file rejected"},
        {{"a.vesk"},
         {},
         0,
         "1 file: 0 readings stored, 0 files rejected, 1 file already stored before, deleted",
         {"a.vesk"}},
    };
    for (const Case& c : cases) {
        PassSummary summary;
        summary.analysed = c.analysed;
        summary.rejected = c.rejected;
        summary.alreadyStored = c.alreadyStored;
        summary.readingsStored = c.readings;
        EXPECT_EQ(passSummaryLine(summary), c.line);
    }
}

TEST(AnalyzerRunCycleWithoutDatabase, MissingDatabaseIsReportedAndTheFilesStay) {
    tplus::test::ProgramDir dir(false);
    dir.writeLines("vesk.ini", {"", "1", "", ""});
    dir.writeLines("1.vesk", {headerLine("34600"), reportText("0012", "01", {RecordFields{}})});
    QStringList errors;
    setErrorHandler([&](const QString& text) { errors << text; });
    setPauseFunction([](int) {});
    VeskProgram program;
    program.readSettings();
    program.runPass();
    setErrorHandler({});
    setPauseFunction({});
    EXPECT_TRUE(program.hasEnded());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("t+.mdb")) << errors[0].toStdString();
    EXPECT_TRUE(QFile::exists(dir.file("1.vesk")));
}

class AnalyzerRunCycle : public tplus::test::AnalyzerOnBothEngines {
protected:
    void SetUp() override {
        AnalyzerFixture::SetUp();
        setErrorHandler([this](const QString& text) { errors << text; });
    }
    void TearDown() override {
        setErrorHandler({});
        AnalyzerFixture::TearDown();
    }
    void writeMessage(const QString& name, const QString& phone, const QStringList& textLines) {
        dir.writeLines(name, QStringList{headerLine(phone)} + textLines);
    }
    void writeSettings(const QString& mode, const QString& exportDir = QString()) {
        dir.writeLines("vesk.ini", {"unused", mode, "unused", exportDir});
    }
    // Starts the program core as the window does and waits for its end.
    void runProgram(VeskProgram& program) {
        program.readSettings();
        program.passTimer().setInterval(0);
        QEventLoop loop;
        QObject::connect(&program, &VeskProgram::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        program.start();
        loop.exec();
    }
    QStringList files(const QString& sub = QString()) {
        QStringList names = QDir(sub.isEmpty() ? dir.path() : dir.file(sub)).entryList(QDir::Files);
        names.sort();
        return names;
    }

    QStringList errors;
};

TEST_P(AnalyzerRunCycle, TwoMessageFilesInNameOrderThenOneExport) {
    writeSettings("1");
    // Oldest reading comes second: the name order decides, not the reading days.
    RecordFields b = recordFor("00", "0002");
    writeMessage("39600,5.vesk", "0034600000002", {reportText("0012", "01", {b})});
    const QString split = reportText("0013", "01", {recordFor("00", "0001")});
    writeMessage("39600,25.vesk", "0034600000001", {split.left(20), split.mid(20)});

    VeskProgram program;
    std::vector<QStringList> codeFields;
    QObject::connect(&program, &VeskProgram::codeFieldChanged,
                     [&](const QString& text) { codeFields.push_back({text}); });
    runProgram(program);

    ASSERT_TRUE(program.hasEnded());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(program.lastPass().analysed, QStringList({"39600,25.vesk", "39600,5.vesk"}));
    EXPECT_EQ(program.lastPass().readingsStored, 2);
    EXPECT_EQ(files().filter(".vesk"), QStringList{});
    // 3000 ms after each file, then 1000 ms per logger of the export.
    EXPECT_EQ(pauses, (std::vector<int>{3000, 3000, 1000, 1000}));
    // The split text was analysed as one.
    db::Query reading = db->query("SELECT telefono, ecurep FROM Recepcion_Tplus WHERE nserie = 1");
    ASSERT_EQ(reading.recordCount(), 1);
    EXPECT_EQ(reading.asText(0), "0034600000001");
    EXPECT_EQ(reading.asInteger(1), 13);
    EXPECT_EQ(db->scalar("SELECT telefono FROM Tarvolin WHERE nserie = 2").toString(),
              "0034600000002");
    EXPECT_EQ(starts.size(), 2u);
    // Right after the analysis every logger is at its newest day: nothing to export.
    EXPECT_TRUE(program.lastPass().exports.filesWritten.isEmpty());
    EXPECT_EQ(program.messageList(), QStringList{});
    ASSERT_GE(codeFields.size(), 2u);
    EXPECT_EQ(codeFields.front().first(), split);
    EXPECT_EQ(program.codeField(), QString());
}

TEST_P(AnalyzerRunCycle, NoMessageFileRunsTheExportOnly) {
    writeSettings("1", "");
    ASSERT_TRUE(db->exec("INSERT INTO Tarvolin (nserie, referencia_gis, fecha) VALUES (1, 'ABC', "
                         "39511)"));
    ASSERT_TRUE(db->exec("INSERT INTO Recepcion_Tplus (nserie, referencia_gis, nivel, dispersion, "
                         "estado, fecha) VALUES (1, 'ABC', 5, 6, 0, 39512)"));
    VeskProgram program;
    runProgram(program);
    ASSERT_TRUE(program.hasEnded());
    EXPECT_EQ(pauses, (std::vector<int>{1000}));
    ASSERT_EQ(program.lastPass().exports.filesWritten.size(), 1);
    // An empty export directory is the program directory.
    EXPECT_EQ(files().filter(".csv").size(), 1);
    EXPECT_EQ(db->scalar("SELECT fecha FROM Tarvolin").toInt(), 39512);
}

TEST_P(AnalyzerRunCycle, BadFilesAreMovedIntoRejectedAndThePassGoesOn) {
    writeSettings(""); // no export
    writeMessage("1.vesk", "0034600000001", {"vesk00X2,01" + RecordFields{}.text()});
    writeMessage("2.vesk", "0034600000002", {"VESK0012,01" + RecordFields{}.text()});
    writeMessage("3.vesk", "0034600000003", {reportText("0012", "01", {RecordFields{}})});
    writeMessage("4.vesk", "0034600000004", {"nothing for us"});
    ASSERT_TRUE(QDir().mkpath(dir.file("rejected")));
    dir.writeLines("rejected/1.vesk", {"an older rejected file"});

    test::ExpectedProblems reported;
    VeskProgram program;
    runProgram(program);
    ASSERT_TRUE(program.hasEnded());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(program.lastPass().analysed, QStringList({"1.vesk", "2.vesk", "3.vesk", "4.vesk"}));
    EXPECT_EQ(program.lastPass().rejected, QStringList({"1.vesk", "2.vesk"}));
    EXPECT_EQ(program.lastPass().readingsStored, 1);
    EXPECT_TRUE(files().filter(".vesk").isEmpty());
    EXPECT_EQ(files("rejected"), QStringList({"1.vesk", "1.vesk.1", "2.vesk"}));
    EXPECT_EQ(readAnsiLines(dir.file("rejected/1.vesk.1")).value(1),
              "vesk00X2,01" + RecordFields{}.text());
    const QStringList problems = program.lastPass().problems;
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems[0].contains("1.vesk") && problems[0].contains("00X2"))
        << problems[0].toStdString();
    EXPECT_TRUE(problems[1].contains("2.vesk") && problems[1].contains("letter case"));
    EXPECT_EQ(reported.texts(), problems);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recepcion_Tplus"), 1);
    EXPECT_EQ(pauses, (std::vector<int>{3000, 3000, 3000, 3000}));
}

TEST_P(AnalyzerRunCycle, AFileIsStoredWholeOrRejectedWhole) {
    test::ExpectedProblems reported;
    writeSettings(""); // no export
    // The database refuses the reading of serial 2 for its data.
    test::refuseEverywhere(*db, "BEFORE INSERT ON Recepcion_Tplus", "NEW.nserie = 2");
    const QString badRepeaterPart = QStringLiteral("ECU=00G1RTC=08/05/07,08:40NUM1=1NUM2=2PST=0800"
                                                   "PDur=01PRT=1200PDay=7FRT=0930RD=05LSC=1"
                                                   "FREQ=0060S/N=000001");
    struct Case {
        const char* name;
        QString text;
        bool rejected;
    };
    const Case cases[] = {
        {"a report with a bad repeater part",
         reportText("0012", "01", {recordFor("00", "0001")}) + badRepeaterPart, true},
        {"a report whose second reading is refused",
         reportText("0012", "01", {recordFor("00", "0001"), recordFor("00", "0002")}), true},
        {"a report the database takes", reportText("0012", "01", {recordFor("00", "0003")}), false},
    };
    for (int i = 0; i < 3; ++i)
        writeMessage(QStringLiteral("%1.vesk").arg(i + 1), "0034600000001", {cases[i].text});
    VeskProgram program;
    runProgram(program);
    ASSERT_TRUE(program.hasEnded());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].name);
        const QString name = QStringLiteral("%1.vesk").arg(i + 1);
        EXPECT_EQ(program.lastPass().rejected.contains(name), cases[i].rejected);
        EXPECT_EQ(files("rejected").contains(name), cases[i].rejected);
    }
    EXPECT_TRUE(files().filter(".vesk").isEmpty());
    // Only the file the database took left rows: no logger, reading or repeater of the others.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recepcion_Tplus"), 1);
    EXPECT_EQ(count("SELECT nserie FROM Recepcion_Tplus"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tarvolin"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Repetidor"), 0);
    ASSERT_EQ(program.lastPass().problems.size(), 2);
    EXPECT_TRUE(program.lastPass().problems[1].contains("made to fail"))
        << program.lastPass().problems[1].toStdString();
    EXPECT_EQ(reported.texts(), program.lastPass().problems);
}

TEST_P(AnalyzerRunCycle, RecordNotStoredIsToldOnStandardError) {
    writeSettings(""); // no export
    RecordFields bad;
    bad.level = "XX";
    writeMessage("1.vesk", "0034600000001", {reportText("0012", "01", {bad})});
    test::ExpectedProblems reported;
    VeskProgram program;
    runProgram(program);
    ASSERT_EQ(program.lastPass().problems.size(), 1);
    EXPECT_EQ(reported.texts(), program.lastPass().problems);
    EXPECT_TRUE(program.lastPass().problems[0].contains("record 1 not stored"));
    EXPECT_TRUE(files().filter(".vesk").isEmpty()); // analysed and deleted
}

TEST_P(AnalyzerRunCycle, MissingSettingsFileIsReportedAndNothingIsExported) {
    ASSERT_TRUE(db->exec("INSERT INTO Tarvolin (nserie, referencia_gis, fecha) VALUES (1, 'ABC', "
                         "39511)"));
    ASSERT_TRUE(db->exec("INSERT INTO Recepcion_Tplus (nserie, referencia_gis, fecha) "
                         "VALUES (1, 'ABC', 39512)"));
    writeMessage("1.vesk", "0034600000001", {reportText("0012", "01", {RecordFields{}})});
    VeskProgram program;
    runProgram(program);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("vesk.ini")) << errors[0].toStdString();
    ASSERT_TRUE(program.hasEnded());
    EXPECT_EQ(program.lastPass().analysed.size(), 1);
    EXPECT_EQ(pauses, (std::vector<int>{3000}));
    EXPECT_EQ(db->scalar("SELECT fecha FROM Tarvolin WHERE nserie = 1").toInt(), 39511);
}

TEST_P(AnalyzerRunCycle, ExportErrorIsReportedAndTheProgramStillEnds) {
    writeSettings("2");
    writeMessage("1.vesk", "0034600000001", {reportText("0012", "01", {RecordFields{}})});
    VeskProgram program;
    runProgram(program);
    ASSERT_TRUE(program.hasEnded());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("baseinsql.txt")) << errors[0].toStdString();
    EXPECT_TRUE(files().filter(".vesk").isEmpty());
}

TEST_P(AnalyzerRunCycle, SecondAnalyzerOnTheSameDirectoryLeavesTheFilesAlone) {
    writeSettings(""); // no export
    writeMessage("1.vesk", "0034600000001", {reportText("0012", "01", {RecordFields{}})});
    QLockFile running(dir.file(VeskProgram::kLockFileName));
    ASSERT_TRUE(running.tryLock(0));
    {
        test::ExpectedProblems reported;
        VeskProgram second;
        runProgram(second);
        EXPECT_TRUE(second.hasEnded());
        EXPECT_TRUE(second.lastPass().analysed.isEmpty());
        ASSERT_EQ(reported.texts().size(), 1);
        EXPECT_TRUE(reported.texts()[0].startsWith("Another vesk is analysing"))
            << reported.texts()[0].toStdString();
    }
    EXPECT_TRUE(QFile::exists(dir.file("1.vesk")));
    running.unlock();

    VeskProgram next;
    runProgram(next);
    EXPECT_EQ(next.lastPass().analysed, QStringList{"1.vesk"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recepcion_Tplus"), 1);
}

TEST_P(AnalyzerRunCycle, NulByteInTheTextIsShownEscapedNotCutOff) {
    writeSettings(""); // no export
    writeMessage("1.vesk", "0034600000001",
                 {"vesk12" + QString(QChar(0)) + "2,01" + RecordFields{}.text()});
    test::ExpectedProblems reported;
    VeskProgram program;
    runProgram(program);
    ASSERT_EQ(program.lastPass().rejected, QStringList{"1.vesk"});
    ASSERT_EQ(reported.texts().size(), 1);
    const QString text = reported.texts()[0];
    EXPECT_TRUE(text.contains("The repeater serial \"12\\x002\" (characters 5 to 8"))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("is not a decimal number")) << text.toStdString();
}

TEST(AnalyzerLockFile, ReadOnlyProgramDirectoryIsToldAsSuchNotAsAnotherAnalyzer) {
    test::TmpfsFolder home;
    if (!home.mounted())
        GTEST_SKIP() << home.reason().toStdString();
    writeAnsiLines(home.file("1.vesk"), {headerLine("34600"), "vesk0012,00"});
    ASSERT_TRUE(home.makeReadOnly());
    const QByteArray previousHome = qgetenv("TPLUS_HOME");
    qputenv("TPLUS_HOME", QFile::encodeName(home.path()));
    {
        test::ExpectedProblems reported;
        VeskProgram program;
        program.runPass();
        EXPECT_TRUE(program.hasEnded());
        EXPECT_EQ(reported.texts(),
                  QStringList{"Cannot create the lock file \"" + home.file("vesk.lock") +
                              "\": Read-only file system; vesk ends without a pass"});
    }
    EXPECT_TRUE(QFile::exists(home.file("1.vesk")));
    qputenv("TPLUS_HOME", previousHome);
}

TEST_P(AnalyzerRunCycle, AnalysisButtonUsesTheCodeFieldAndTheCurrentPhone) {
    VeskProgram program;
    program.readSettings();
    program.setPhoneNumber("0034600999");
    program.setCodeField(reportText("0012", "01", {RecordFields{}}));
    program.analyseCodeField();
    EXPECT_EQ(program.resultMemo().first(), "Serial SMS repeater: 12 (0012)");
    EXPECT_EQ(db->scalar("SELECT telefono FROM Recepcion_Tplus").toString(), "0034600999");
    EXPECT_FALSE(program.hasEnded());
}

} // namespace

TPLUS_ON_BOTH_ENGINES(AnalyzerRunCycle);
