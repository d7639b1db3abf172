#include "analyzer_fixture.h"
#include "message_folder.h"
#include "vesk_program.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::analyzer;
using tplus::test::headerLine;
using tplus::test::RecordFields;
using tplus::test::reportText;

namespace {

// Names the folder listing takes or leaves, in an order it must keep.
const char* const kNames[] = {"39600,5.vesk", "39600,25.vesk", "B.VESK",  "a.vesk",
                              ".hidden.vesk", "x.vesk.tmp",    "Z.vesk",  "ä.vesk",
                              "10.vesk",      "9.vesk",        "note.txt"};

class MessageFolderTest : public ::testing::Test {
protected:
    void touch(const QString& name) { dir.writeLines(name, {"x"}); }
    void writeAll() {
        for (const char* name : kNames)
            touch(QString::fromUtf8(name));
        ASSERT_TRUE(QDir(dir.path()).mkdir("folder.vesk"));
        ASSERT_TRUE(QFile::link(dir.file("nowhere"), dir.file("broken.vesk")));
    }
    tplus::test::ProgramDir dir{false};
};

// Names told by the change notices are those, and in the order, that a new
// listing of the folder gives.
TEST_F(MessageFolderTest, NoticedArrivalsMatchTheListing) {
    MessageFolder folder(dir.path());
    ASSERT_TRUE(folder.watching());
    EXPECT_TRUE(folder.names().empty());
    writeAll();
    const MessageFolder::Changes changes = folder.update();
    EXPECT_FALSE(changes.relisted);
    EXPECT_EQ(folder.nameList(), messageFileNames());
    EXPECT_EQ(changes.arrived.size(), messageFileNames().size());
    // Against a folder listed whole at its start.
    MessageFolder listed(dir.path());
    EXPECT_EQ(listed.nameList(), messageFileNames());
    EXPECT_FALSE(folder.update().any());
}

TEST_F(MessageFolderTest, NamesFollowTheFolderBetweenTurns) {
    touch("1.vesk");
    touch("2.vesk");
    touch("3.vesk");
    MessageFolder folder(dir.path());
    EXPECT_EQ(folder.nameList(), QStringList({"1.vesk", "2.vesk", "3.vesk"}));

    // Removed by someone else, brought in by a rename, there and gone again.
    ASSERT_TRUE(QFile::remove(dir.file("2.vesk")));
    touch("0.part");
    ASSERT_TRUE(QFile::rename(dir.file("0.part"), dir.file("0.vesk")));
    touch("5.vesk");
    ASSERT_TRUE(QFile::remove(dir.file("5.vesk")));
    ASSERT_TRUE(QFile::rename(dir.file("3.vesk"), dir.file("3.done")));
    MessageFolder::Changes changes = folder.update();
    EXPECT_EQ(folder.nameList(), QStringList({"0.vesk", "1.vesk"}));
    // 5.vesk was gone when its notice was read: never told at all.
    EXPECT_EQ(changes.arrived, QStringList({"0.vesk"}));
    EXPECT_EQ(changes.gone, QStringList({"2.vesk", "3.vesk"}));

    // A taken file stays listed while it is there, but is not given again,
    // also when it comes back.
    folder.take("0.vesk");
    EXPECT_EQ(folder.first(), "1.vesk");
    folder.take("1.vesk");
    ASSERT_TRUE(QFile::remove(dir.file("1.vesk")));
    folder.update();
    EXPECT_EQ(folder.nameList(), QStringList({"0.vesk"}));
    EXPECT_EQ(folder.first(), QString());
    touch("1.vesk");
    folder.update();
    EXPECT_EQ(folder.nameList(), QStringList({"0.vesk", "1.vesk"}));
    EXPECT_EQ(folder.first(), QString());
}

// The folder itself renamed away: its notices no longer tell its files.
TEST_F(MessageFolderTest, FolderMovedAwayIsListedFromThenOn) {
    const QString inner = dir.file("inner");
    ASSERT_TRUE(QDir().mkpath(inner));
    MessageFolder folder(inner);
    ASSERT_TRUE(QFile::rename(inner, dir.file("moved")));
    ASSERT_TRUE(QDir().mkpath(inner));
    QFile file(inner + "/7.vesk");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const MessageFolder::Changes changes = folder.update();
    EXPECT_TRUE(changes.relisted);
    EXPECT_FALSE(folder.watching());
    EXPECT_EQ(folder.nameList(), QStringList{"7.vesk"});
}

class AnalyzerPassDuringChanges : public tplus::test::AnalyzerFixture {
protected:
    void writeMessage(const QString& name) {
        dir.writeLines(name, {headerLine("34600"), reportText("0012", "01", {RecordFields{}})});
    }
    QStringList listing() const { return QDir(dir.path()).entryList({"*.vesk"}, QDir::Files); }
};

// Files that come during the pass are taken in name order while the turns
// counted at its start last; files removed by someone else are not taken;
// the message list, told by its changes, is the folder's after every turn.
TEST_F(AnalyzerPassDuringChanges, ArrivalsAreTakenInNameOrderAndTheListFollows) {
    dir.writeLines("vesk.ini", {"", "", "", ""}); // no export
    for (const char* name : {"20.vesk", "30.vesk", "40.vesk", "50.vesk"})
        writeMessage(name);
    VeskProgram program;
    program.readSettings();
    QStringList mirror;
    QObject::connect(&program, &VeskProgram::messageListChanged,
                     [&](const QStringList& names) { mirror = names; });
    QObject::connect(&program, &VeskProgram::messageInserted,
                     [&](int row, const QString& name) { mirror.insert(row, name); });
    QObject::connect(&program, &VeskProgram::messageRemoved,
                     [&](int row) { mirror.removeAt(row); });

    int turn = 0;
    QStringList listedAfterLastTurn = listing();
    std::vector<QStringList> listsSeen;
    setPauseFunction([&](int) {
        // What the previous turn left is what the list shows now.
        listsSeen.push_back(program.messageList());
        EXPECT_EQ(program.messageList(), listedAfterLastTurn) << "turn " << turn;
        EXPECT_EQ(mirror, program.messageList()) << "turn " << turn;
        if (turn == 0) {
            writeMessage("10.vesk"); // before the rest: taken next
            writeMessage("60.vesk"); // after the rest: no turn left for it
            ASSERT_TRUE(QFile::remove(dir.file("40.vesk")));
        }
        ++turn;
        listedAfterLastTurn = listing();
    });
    program.runPass();

    EXPECT_EQ(program.lastPass().analysed,
              QStringList({"20.vesk", "10.vesk", "30.vesk", "50.vesk"}));
    EXPECT_EQ(listing(), QStringList{"60.vesk"});
    EXPECT_EQ(program.messageList(), QStringList{"60.vesk"});
    EXPECT_EQ(mirror, program.messageList());
    ASSERT_EQ(listsSeen.size(), 4u);
    EXPECT_EQ(listsSeen[1], QStringList({"10.vesk", "30.vesk", "50.vesk", "60.vesk"}));
}

} // namespace
