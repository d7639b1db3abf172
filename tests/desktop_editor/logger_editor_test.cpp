#include "engine.h"
#include "logger_editor.h"
#include "patrol_rows.h"
#include "program_dir_fixture.h"

#include "database_backups.h"
#include "io_error.h"

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::desktop;

namespace {

// A fixed database with loggers R1 and R2 (another logger), each with its
// readings, and an editor whose change handler is counted.
class EditorFixture : public ::testing::Test {
protected:
    // SQLite unless the suite runs on both engines.
    virtual test::Engine engine() const { return test::Engine::Sqlite; }
    void SetUp() override {
        dir = std::make_unique<test::ProgramDir>(engine());
        t = dir->open();
        addLogger(1001, "R1");
        addLogger(2002, "R2");
        addReading(1001, "R1", 40000);
        addReading(1001, "r1", 40001); // the reference is matched without regard to case
        addReading(2002, "R2", 40002);
        editor = std::make_unique<LoggerEditor>(*t);
        editor->setChangedHandler([this] { ++changes; });
    }
    void addLogger(int serial, const QString& ref) {
        ASSERT_TRUE(t->exec("INSERT INTO Tarvolin (nserie, referencia_gis, coordx, coordy, "
                            "ubicacion) VALUES (?, ?, '2.1', '41.3', 'Main street')",
                            {serial, ref}));
    }
    void addReading(int serial, const QString& ref, int day) {
        ASSERT_TRUE(t->exec("INSERT INTO Recepcion_Tplus (nserie, referencia_gis, estado, nivel, "
                            "dispersion, fecha) VALUES (?, ?, 0, 1, 1, ?)",
                            {serial, ref, day}));
    }
    QStringList readings() {
        QStringList out;
        for (db::Query q = t->query("SELECT nserie, referencia_gis, fecha FROM Recepcion_Tplus "
                                    "ORDER BY fecha");
             !q.eof(); q.next())
            out << q.asText(0) + "|" + q.asText(1) + "|" + q.asText(2);
        return out;
    }
    QStringList loggers() {
        QStringList out;
        for (db::Query q = t->query("SELECT nserie, referencia_gis, coordx, coordy, ubicacion "
                                    "FROM Tarvolin ORDER BY n");
             !q.eof(); q.next())
            out << QStringList{q.asText(0), q.asText(1), q.asText(2), q.asText(3), q.asText(4)}
                       .join('|');
        return out;
    }

    std::unique_ptr<test::ProgramDir> dir;
    std::unique_ptr<db::Connection> t;
    std::unique_ptr<LoggerEditor> editor;
    int changes = 0;
};

class EditorCore : public test::OnBothEngines<EditorFixture> {};

} // namespace

TEST_P(EditorCore, ListIsAlphabeticalWithoutRegardToCase) {
    addLogger(3003, "alpha");
    addLogger(4004, "Beta");
    addLogger(5005, "R1"); // shared references are listed as often as stored
    editor->showList();
    EXPECT_TRUE(editor->listShown());
    EXPECT_EQ(editor->loggerList(), QStringList({"alpha", "Beta", "R1", "R1", "R2"}));
    EXPECT_EQ(editor->panel(), LoggerEditor::Panel::Hidden);
    EXPECT_EQ(LoggerEditor::promptText(),
              "Select The Tarvolin to Modify\r or click New to add a new one:");
}

TEST_P(EditorCore, SelectLoadsTheRecord) {
    editor->showList();
    const LoggerBoxes boxes = editor->select("r1");
    EXPECT_EQ(boxes.serial, "1001");
    EXPECT_EQ(boxes.reference, "R1");
    EXPECT_EQ(boxes.latitude, "41.3");
    EXPECT_EQ(boxes.longitude, "2.1");
    EXPECT_EQ(boxes.location, "Main street");
    EXPECT_EQ(editor->panel(), LoggerEditor::Panel::Existing);
    EXPECT_THROW(editor->select("nobody"), OperationError);
}

TEST_P(EditorCore, RenameCarriesTheReadingsAndLeavesAnotherLoggersOnes) {
    editor->showList();
    LoggerBoxes boxes = editor->select("R1");
    boxes.serial = "1111";
    boxes.reference = "R2";
    boxes.latitude = "41.5";
    editor->save(boxes);
    EXPECT_EQ(loggers(),
              QStringList({"1111|R2|2.1|41.5|Main street", "2002|R2|2.1|41.3|Main street"}));
    EXPECT_EQ(readings(), QStringList({"1111|R2|40000", "1111|R2|40001", "2002|R2|40002"}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(editor->panel(), LoggerEditor::Panel::Hidden);
    EXPECT_EQ(editor->loggerList(), QStringList({"R2", "R2"}));
}

TEST_P(EditorCore, DeleteRemovesTheLoggerAndItsReadings) {
    editor->showList();
    editor->select("R1");
    editor->remove();
    EXPECT_EQ(loggers(), QStringList{"2002|R2|2.1|41.3|Main street"});
    EXPECT_EQ(readings(), QStringList{"2002|R2|40002"});
    EXPECT_EQ(editor->loggerList(), QStringList{"R2"});
    EXPECT_EQ(changes, 1);
}

TEST_P(EditorCore, AddStoresTheBoxesAndTouchesNoReadings) {
    editor->showList();
    EXPECT_EQ(editor->startNew().serial, "");
    EXPECT_EQ(editor->panel(), LoggerEditor::Panel::New);
    editor->add({"3003", "R1", "40.1", "3.5", "Square"});
    EXPECT_EQ(loggers().last(), "3003|R1|3.5|40.1|Square");
    EXPECT_EQ(readings().size(), 3);
    EXPECT_EQ(editor->loggerList(), QStringList({"R1", "R1", "R2"}));
    EXPECT_EQ(changes, 1);
}

TEST_P(EditorCore, QuoteInAReferenceIsStoredAndMatched) {
    editor->showList();
    editor->startNew();
    editor->add({"3003", "O'Hara", "0", "0", ""});
    addReading(3003, "O'Hara", 40010);
    LoggerBoxes boxes = editor->select("O'Hara");
    EXPECT_EQ(boxes.serial, "3003");
    boxes.reference = "O'Hara's";
    editor->save(boxes);
    EXPECT_EQ(readings().last(), "3003|O'Hara's|40010");
    editor->select("O'Hara's");
    editor->remove();
    EXPECT_EQ(readings().size(), 3);
    EXPECT_FALSE(editor->loggerList().contains("O'Hara's"));
}

TEST_P(EditorCore, BadSerialOnSaveWritesNothing) {
    editor->showList();
    for (const char* serial : {"", "12ab"}) {
        LoggerBoxes boxes = editor->select("R1");
        boxes.serial = serial;
        boxes.reference = "R9";
        try {
            editor->save(boxes);
            FAIL() << "saved with serial '" << serial << "'";
        } catch (const OperationError& error) {
            EXPECT_TRUE(error.text().contains(QStringLiteral("'%1'").arg(serial)))
                << error.text().toStdString();
        }
        EXPECT_EQ(loggers().first(), "1001|R1|2.1|41.3|Main street");
        EXPECT_EQ(readings().first(), "1001|R1|40000");
    }
    EXPECT_EQ(changes, 0);
}

TEST_P(EditorCore, RefusedSaveEndsTheOperationBeforeTheReadings) {
    editor->showList();
    LoggerBoxes boxes = editor->select("R1");
    boxes.serial = "2002"; // another logger's serial: refused before anything is written
    boxes.reference = "R7";
    try {
        editor->save(boxes);
        FAIL() << "saved a serial that another logger has";
    } catch (const OperationError& error) {
        // Which logger has it, not the engine's words.
        EXPECT_EQ(error.text(), QStringLiteral("Serial number 2002 is already used by logger "
                                               "\"R2\"; nothing was saved"));
    }
    EXPECT_EQ(editor->panel(), LoggerEditor::Panel::Existing);
    EXPECT_EQ(loggers().first(), "1001|R1|2.1|41.3|Main street");
    EXPECT_EQ(readings().first(), "1001|R1|40000");
    EXPECT_EQ(changes, 0);
}

TEST_P(EditorCore, CancelWritesNothing) {
    editor->showList();
    editor->select("R1");
    editor->cancel();
    EXPECT_EQ(editor->panel(), LoggerEditor::Panel::Hidden);
    editor->remove(); // nothing is being edited any more
    EXPECT_EQ(loggers().size(), 2);
    EXPECT_EQ(changes, 0);
}

TEST_P(EditorCore, SaveOfALoggerRemovedMeanwhileLeavesItsReadings) {
    editor->showList();
    LoggerBoxes boxes = editor->select("R1");
    ASSERT_TRUE(t->exec("DELETE FROM Tarvolin WHERE referencia_gis = 'R1'"));
    boxes.reference = "R5";
    try {
        editor->save(boxes);
        FAIL() << "saved a logger that is no longer stored";
    } catch (const OperationError& error) {
        EXPECT_TRUE(error.text().contains("R1")) << error.text().toStdString();
    }
    EXPECT_EQ(readings(), QStringList({"1001|R1|40000", "1001|r1|40001", "2002|R2|40002"}));
    EXPECT_EQ(changes, 0);
}

TEST_P(EditorCore, AddOfATakenSerialNamesTheLoggerThatHasIt) {
    editor->startNew();
    try {
        editor->add({"1001", "R9", "", "", ""});
        FAIL() << "added a serial that another logger has";
    } catch (const OperationError& error) {
        EXPECT_TRUE(error.text().contains("\"R1\"")) << error.text().toStdString();
    }
    EXPECT_EQ(loggers().size(), 2);
    EXPECT_EQ(changes, 0);
}

struct CoordinateCase {
    const char* latitude;
    const char* longitude;
    const char* stored; // "coordx|coordy", or empty when refused
};

void PrintTo(const CoordinateCase& c, std::ostream* os) {
    *os << "latitude " << ::testing::PrintToString(c.latitude) << ", longitude "
        << ::testing::PrintToString(c.longitude);
}

class EditorCoordinates : public EditorFixture,
                          public ::testing::WithParamInterface<CoordinateCase> {};

TEST_P(EditorCoordinates, AreStoredAsDecimalDegreesOrRefused) {
    const CoordinateCase& c = GetParam();
    editor->showList();
    LoggerBoxes boxes = editor->select("R1");
    boxes.latitude = QString::fromUtf8(c.latitude);
    boxes.longitude = QString::fromUtf8(c.longitude);
    if (QByteArray(c.stored).isEmpty()) {
        EXPECT_THROW(editor->save(boxes), OperationError);
        EXPECT_EQ(loggers().first(), "1001|R1|2.1|41.3|Main street");
        EXPECT_EQ(readings().first(), "1001|R1|40000");
        return;
    }
    editor->save(boxes);
    EXPECT_EQ(loggers().first(), "1001|R1|" + QString::fromUtf8(c.stored) + "|Main street");
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, EditorCoordinates,
    ::testing::Values(CoordinateCase{"41,5", "2,17", "2.17|41.5"},
                      CoordinateCase{" 41.386 ", "-2.175", "-2.175|41.386"},
                      CoordinateCase{"", "", "0|0"}, CoordinateCase{"41,5,1", "2", ""},
                      CoordinateCase{"north", "2", ""}, CoordinateCase{"41", "2e3", ""},
                      CoordinateCase{"91", "2", ""}, CoordinateCase{"41", "-180.5", ""}));

TPLUS_ON_BOTH_ENGINES(EditorCore);

// A copy of the database file; a server keeps its own backups.
using EditorOnAFile = EditorFixture;

TEST_F(EditorOnAFile, DeleteKeepsACopyOfTheDatabaseFirst) {
    editor->showList();
    editor->select("R1");
    editor->remove();
    ASSERT_EQ(databaseBackups(*t).size(), 1);
    auto copy = db::Connection::open(databaseBackups(*t).constFirst());
    EXPECT_EQ(copy->scalar("SELECT count(*) FROM Tarvolin WHERE referencia_gis = 'R1'").toInt(), 1);
    EXPECT_EQ(copy->scalar("SELECT count(*) FROM Recepcion_Tplus").toInt(), 3);
    // Saving changes nothing that cannot be changed back: no copy.
    LoggerBoxes boxes = editor->select("R2");
    editor->save(boxes);
    EXPECT_EQ(databaseBackups(*t).size(), 1);
}
