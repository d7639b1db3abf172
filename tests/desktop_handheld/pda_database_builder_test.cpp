#include "almacen_serials.h"
#include "engine.h"
#include "pda_database_builder.h"
#include "pda_test_support.h"
#include "scripted_dialogs.h"

#include "ansi_text_file.h"

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

const QByteArray kHeaderBytes =
    "\"Riduzuzaror Brenholt V5.2.0\"\r\n"
    "\"NoSeri\",\"Ref\",\"Coment1\",\"Coment2\",\"Ubicado\",\"Recibido\",\"Fecha\",\"Estado\","
    "\"Nivel\",\"Dispersion\",\"Comentarios Usuario\",\r\n";

class PdaBuilderFixture : public ::testing::Test {
protected:
    // SQLite unless the suite runs on both engines.
    virtual tplus::test::Engine engine() const { return tplus::test::Engine::Sqlite; }
    void SetUp() override {
        dir = std::make_unique<tplus::test::ProgramDir>(engine());
        root = makeHandheld(*dir);
        fixed = dir->open("t+");
    }
    // The window as it is made at start-up over Almacen's rows.
    PdaDatabaseBuilder& makeBuilder(const QVariantList& almacen) {
        fixed->exec("DELETE FROM Almacen");
        for (const QVariant& serial : almacen)
            EXPECT_TRUE(fixed->exec("INSERT INTO Almacen (nserie) VALUES (?)", {serial}));
        builder = std::make_unique<PdaDatabaseBuilder>(*fixed, dialogs, link);
        builder->create();
        return *builder;
    }
    // A chosen logger confirmed with OK.
    void confirm(const LoggerBoxes& boxes) {
        builder->clickChosen(boxes.serial);
        builder->setBoxes(boxes);
        builder->confirmLogger();
    }
    QStringList rows() const { return builder->workList().mid(2); }

    std::unique_ptr<tplus::test::ProgramDir> dir;
    QString root;
    std::unique_ptr<db::Connection> fixed;
    ScriptedDialogs dialogs;
    DeviceLink link;
    std::unique_ptr<PdaDatabaseBuilder> builder;
};

// The stored serials are Almacen's rows, on either engine.
class PdaBuilderAlmacen : public tplus::test::OnBothEngines<PdaBuilderFixture> {};
TPLUS_ON_BOTH_ENGINES(PdaBuilderAlmacen);
// The handheld's file and the window's lists.
using PdaBuilderTest = PdaBuilderFixture;

TEST_P(PdaBuilderAlmacen, CreationListsAlmacenWithTheLeadingZeroOfSevenDigitSerials) {
    makeBuilder({12345678, 1234567, 123456});
    EXPECT_EQ(builder->storedSerials(), (QStringList{"123456", "01234567", "12345678"}));
    EXPECT_EQ(builder->workList(), workListHeader());
    EXPECT_TRUE(builder->chosenSerials().isEmpty());
}

struct AddCase {
    const char* name;
    const char* serial;
    bool rangeShown;
    const char* rangeEnd;
    QStringList listedAfter;  // the stored list
    QStringList almacenAfter; // Almacen read back
    const char* notice;       // nullptr: none
};

TEST_P(PdaBuilderAlmacen, AddStoresTheSerialAndItsRange) {
    const QStringList before{"01234569", "12345678"};
    const QStringList almacenBefore{"1234569", "12345678"};
    const AddCase cases[] = {
        {"a range",
         "01234567",
         true,
         "01234571",
         before + QStringList{"01234567", "01234568", "01234570", "01234571"},
         {"1234567", "1234568", "1234569", "1234570", "1234571", "12345678"},
         nullptr},
        {"range end equal",
         "01234567",
         true,
         "01234567",
         before + QStringList{"01234567"},
         {"1234567", "1234569", "12345678"},
         nullptr},
        {"range end below",
         "01234567",
         true,
         "01234500",
         before + QStringList{"01234567"},
         {"1234567", "1234569", "12345678"},
         nullptr},
        {"range end of 7 characters",
         "01234567",
         true,
         "1234570",
         before + QStringList{"01234567"},
         {"1234567", "1234569", "12345678"},
         nullptr},
        {"range box hidden",
         "01234567",
         false,
         "01234570",
         before + QStringList{"01234567"},
         {"1234567", "1234569", "12345678"},
         nullptr},
        {"9 characters", "123456789", false, "", before, almacenBefore, kSerialNotRepeatedNotice},
        {"7 characters", "1234567", false, "", before, almacenBefore, kSerialNotRepeatedNotice},
        {"already listed", "12345678", false, "", before, almacenBefore, kSerialNotRepeatedNotice},
        {"not a number", "1234567a", false, "", before, almacenBefore, kSerialNumericNotice},
        {"range end not a number",
         "01234567",
         true,
         "0123457x",
         before + QStringList{"01234567"},
         {"1234567", "1234569", "12345678"},
         kSerialNumericNotice},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.notices.clear();
        makeBuilder({1234569, 12345678});
        if (c.rangeShown)
            builder->toggleRangeBox();
        builder->setNewSerial(c.serial);
        builder->setRangeEnd(c.rangeEnd);
        builder->add();
        EXPECT_EQ(builder->storedSerials(), c.listedAfter);
        EXPECT_EQ(db::almacenSerials(*fixed), c.almacenAfter);
        EXPECT_EQ(dialogs.notices, c.notice ? QStringList{c.notice} : QStringList{});
    }
}

TEST_P(PdaBuilderAlmacen, ListsMoveBetweenStoredAndChosen) {
    makeBuilder({11111111, 22222222, 33333333, 44444444});
    builder->deleteStored({"44444444"});
    EXPECT_EQ(db::almacenSerials(*fixed), (QStringList{"11111111", "22222222", "33333333"}));

    builder->moveToChosen({"11111111", "33333333"});
    EXPECT_EQ(builder->storedSerials(), QStringList{"22222222"});
    EXPECT_EQ(builder->chosenSerials(), (QStringList{"11111111", "33333333"}));
    // Not in the stored list any more: adding it again stores it twice.
    builder->setNewSerial("11111111");
    builder->add();
    EXPECT_EQ(db::almacenSerials(*fixed),
              (QStringList{"11111111", "11111111", "22222222", "33333333"}));
    EXPECT_TRUE(dialogs.notices.isEmpty());

    // Delete leaves the chosen list and the work list alone.
    confirm({"33333333", "R3", "1", "2"});
    builder->deleteStored({"11111111"});
    EXPECT_EQ(builder->chosenSerials(), (QStringList{"11111111", "33333333"}));
    EXPECT_EQ(rows().size(), 1);

    // "<<" without a current serial does nothing.
    PdaDatabaseBuilder fresh(*fixed, dialogs, link);
    fresh.create();
    fresh.moveToChosen({"22222222"});
    fresh.moveToStored({"22222222"});
    EXPECT_EQ(fresh.chosenSerials(), QStringList{"22222222"});
}

TEST_F(PdaBuilderTest, RowsAreKeptByTheirSerialField) {
    makeBuilder({11111111, 22222222, 33333333});
    builder->moveToChosen({"11111111", "22222222", "33333333"});
    // Its comment and coordinates hold another logger's serial.
    confirm({"11111111", "22222222", "33333333", "22222222"});
    confirm({"22222222", "Pump B", "41.5", "2.25"});
    confirm({"33333333", "Valve C", "", ""});
    EXPECT_EQ(
        rows(),
        (QStringList{R"(11111111,"AA ____ ____","22222222","33333333/22222222","","","","",0,0,"")",
                     R"(22222222,"AA ____ ____","Pump B","41.5/2.25","","","","",0,0,"")",
                     R"(33333333,"AA ____ ____","Valve C","/","","","","",0,0,"")"}));

    // The click fills the boxes from the serial's row.
    builder->clickChosen("22222222");
    EXPECT_EQ(builder->boxes(), (LoggerBoxes{"22222222", "Pump B", "41.5", "2.25"}));
    builder->clickChosen("11111111");
    EXPECT_EQ(builder->boxes(), (LoggerBoxes{"11111111", "22222222", "33333333", "22222222"}));

    // OK again moves the row to the end with the boxes' new values.
    confirm({"11111111", "Hydrant A", "40", "3"});
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(rows().last(), R"(11111111,"AA ____ ____","Hydrant A","40/3","","","","",0,0,"")");
    EXPECT_EQ(rowSerial(rows().first()), "22222222");

    // "<<" of two selected serials takes both rows out and clears the boxes.
    builder->clickChosen("22222222");
    builder->moveToStored({"11111111", "22222222"});
    EXPECT_EQ(rows(), QStringList{R"(33333333,"AA ____ ____","Valve C","/","","","","",0,0,"")"});
    EXPECT_EQ(builder->chosenSerials(), QStringList{"33333333"});
    EXPECT_EQ(builder->storedSerials(), (QStringList{"11111111", "22222222"}));
    EXPECT_EQ(builder->boxes(), LoggerBoxes{});
    EXPECT_TRUE(builder->currentChosen().isEmpty());

    // A chosen logger never confirmed has no row.
    builder->moveToChosen({"11111111"});
    EXPECT_EQ(rows().size(), 1);
}

TEST_F(PdaBuilderTest, ABoxThatWouldBreakTheFileIsRefused) {
    makeBuilder({11111111});
    builder->moveToChosen({"11111111"});
    const LoggerBoxes refused[] = {
        {"11111111", "Pump \"B\"", "1", "2"}, {"11111111", "Pump, B", "1", "2"},
        {"11111111", "Pump\nB", "1", "2"},    {"11111111", "Pump", "41,5,1", "2"},
        {"11111111", "Pump", "41", "2\r5"},   {"11111111", "A comment of 21 chars", "1", "2"},
    };
    for (const LoggerBoxes& boxes : refused) {
        SCOPED_TRACE(boxes.comment.toStdString() + " " + boxes.latitude.toStdString());
        dialogs.notices.clear();
        confirm(boxes);
        EXPECT_EQ(dialogs.notices.size(), 1);
        EXPECT_EQ(builder->boxes(), boxes);
        EXPECT_TRUE(rows().isEmpty());
    }
}

// The patrol file's reader takes a decimal comma: the builder writes such a
// coordinate with a point instead of refusing it.
TEST_F(PdaBuilderTest, ADecimalCommaCoordinateIsWrittenWithAPoint) {
    makeBuilder({11111111});
    builder->moveToChosen({"11111111"});
    confirm({"11111111", "Pump", "41,39", " -2,5 "});
    EXPECT_TRUE(dialogs.notices.isEmpty()) << dialogs.notices.join('\n').toStdString();
    ASSERT_EQ(rows().size(), 1);
    EXPECT_TRUE(rows().constFirst().contains("\"41.39/-2.5\""))
        << rows().constFirst().toStdString();
}

TEST_F(PdaBuilderTest, CreatePdaDatabaseWritesTheFileAndSendsIt) {
    makeBuilder({1234567});
    builder->moveToChosen({"01234567"});
    confirm({"01234567", QString::fromUtf8("Fuente é"), "41.38", "2.17"});
    const QByteArray expected = kHeaderBytes + "01234567,\"AA ____ ____\",\"Fuente \xE9\","
                                               "\"41.38/2.17\",\"\",\"\",\"\",\"\",0,0,\"\"\r\n";

    dialogs.fileAnswers = {dir->file("ruta1")};
    builder->createPdaDatabase();
    EXPECT_EQ(dialogs.fileFilters, QStringList{"Archivo csv|*.csv"});
    EXPECT_EQ(readBytes(dir->file("ruta1.csv")), expected);
    EXPECT_EQ(readBytes(root + "/My Documents/Dazavivuz Import/ruta1.csv"), expected);
    EXPECT_EQ(dialogs.notices, QStringList{"Transfer successful"});

    // No handheld: the file on the PC is still written.
    QFile::remove(dir->file("pda.ini"));
    dialogs.notices.clear();
    dialogs.fileAnswers = {dir->file("ruta2.csv")};
    builder->createPdaDatabase();
    EXPECT_EQ(readBytes(dir->file("ruta2.csv")), expected);
    EXPECT_EQ(dialogs.notices, QStringList{kWorkListNotSentNotice});

    // An empty work list is its two header lines; a cancelled dialog writes nothing.
    makeBuilder({});
    dialogs.fileAnswers = {dir->file("empty.csv"), QString()};
    dialogs.notices.clear();
    QFile::remove(dir->file("pda.ini"));
    builder->createPdaDatabase();
    EXPECT_EQ(readBytes(dir->file("empty.csv")), kHeaderBytes);
    builder->createPdaDatabase();
    EXPECT_EQ(dialogs.notices.size(), 1);
}

TEST_F(PdaBuilderTest, ImportPdaDatabaseLoadsTheRowsAsChosenSerials) {
    const QString row1 = R"(01234567,"AA ____ ____","R1","41/2","","","","",0,0,"")";
    const QString row2 = R"(22222222,"AA ____ ____","R2","","","","","",0,0,"")";
    const QString row3 = R"(33333333,"AA ____ ____","R3","4,5/6,7","","","","",0,0,"")";
    const QStringList header = workListHeader();
    const struct {
        const char* name;
        QStringList lines;
        QStringList chosen;
        QStringList workList;
    } cases[] = {
        {"one line", {"title"}, {}, {"title", header[1]}},
        {"two lines", {"title", "columns"}, {}, {"title", "columns"}},
        {"five lines",
         {"title", "columns", row1, row2, row3},
         {"01234567", "22222222", "33333333"},
         {"title", "columns", row1, row2, row3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeBuilder({11111111});
        builder->moveToChosen({"11111111"});
        confirm({"11111111", "Old", "1", "2"});
        writeAnsiLines(dir->file("loaded.csv"), c.lines);
        dialogs.fileAnswers = {dir->file("loaded.csv")};
        builder->importPdaDatabase();
        EXPECT_EQ(builder->chosenSerials(), c.chosen);
        EXPECT_EQ(builder->workList(), c.workList);
        EXPECT_TRUE(builder->storedSerials().isEmpty());
    }
    EXPECT_EQ(dialogs.fileFilters.last(), "archivos CSV|*.csv");
    // A row with decimal commas gives its boxes back whole.
    builder->clickChosen("33333333");
    EXPECT_EQ(builder->boxes(), (LoggerBoxes{"33333333", "R3", "4,5", "6,7"}));
}

TEST_F(PdaBuilderTest, PickedCoordinatesGoThroughTheLabelsIntoTheBoxes) {
    makeBuilder({11111111});
    builder->clickChosen("11111111");
    builder->showPickedCoordinates("41.40", "");
    EXPECT_EQ(builder->latitudeLabel(), "41.40");
    EXPECT_EQ(builder->longitudeLabel(), "");
    builder->showPickedCoordinates("", "2.19");
    builder->addCoordinates();
    EXPECT_EQ(builder->boxes(), (LoggerBoxes{"11111111", "", "41.40", "2.19"}));
}

} // namespace
