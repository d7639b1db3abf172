#include "desktop_fixture.h"
#include "main_window.h"

#include <QAction>
#include <QLabel>

using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

class DesktopImportWiring : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        addLogger(fixedDb(), {1, "F1"});
        addLogger(liftAndShiftDb(), {2, "L1", 0, 0, QDate(2009, 11, 25)});
        addReading(liftAndShiftDb(), {"L1", QDate(2009, 11, 25), 0});
        makeController();
    }
};

} // namespace

TEST_F(DesktopImportWiring, FixedImportFromTheMenuAddsTheFileAndRefillsTheList) {
    m_dir->writeLines("patrol.csv", {"04080073,\"AA ____ ____\",\"REF-1\",\"41,386/2,175\",\"\","
                                     "\"\",\"25/11/2009\",\"L\",45,12,\"\""});
    m_controller->startUp();
    TForm1 w(*m_controller);
    m_starts.clear();
    m_dialogs.confirmAnswers = {true};
    m_dialogs.fileAnswers = {m_dir->file("patrol.csv")};
    QAction* import =
        w.menuAction({"DataBase", "Fixed DataBase", "Patrol Data", "Import from file"});
    ASSERT_TRUE(import->isEnabled());
    import->trigger();
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"F1", "REF-1"}));
    EXPECT_EQ(w.totalLabel()->text(), QStringLiteral("2"));
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral(" Fixed Mode"));
    EXPECT_EQ(m_starts, QStringList({"belquist.exe t+"}));
    EXPECT_EQ(countRows(liftAndShiftDb(), "Tarvolin"), 1);
}

TEST_F(DesktopImportWiring, LiftAndShiftImportCancelledAtTheFileDialogLeavesItsData) {
    m_controller->startUp();
    m_controller->switchMode();
    m_starts.clear();
    m_dialogs.confirmAnswers = {true};
    m_dialogs.fileAnswers = {QString()};
    m_controller->importFromFile();
    EXPECT_EQ(countRows(liftAndShiftDb(), "Tarvolin"), 1);
    EXPECT_EQ(countRows(liftAndShiftDb(), "Recepcion_Tplus"), 1);
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"L1"}));
    EXPECT_EQ(m_starts, QStringList({"belquist.exe t+it"}));
    EXPECT_EQ(countRows(fixedDb(), "Tarvolin"), 1);
}
