#include "about_box.h"
#include "desktop_fixture.h"
#include "logger_editor_wiring.h"
#include "main_window.h"
#include "screenshots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

using namespace tplus::desktop;
using namespace tplus::desktop::test;
using tplus::test::keepScreenshot;

namespace {

class DesktopWindow : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        addLogger(fixedDb(), {1, "F1", 0, 1, QDate(2009, 11, 25)});
        addLogger(fixedDb(), {2, "F2", 0, 0, QDate(2009, 11, 20)});
        addReading(fixedDb(), {"F1", QDate(2009, 11, 25), 1, 45, 12});
        addReading(fixedDb(), {"F1", QDate(2009, 11, 20), 0, 30, 8});
        addLogger(liftAndShiftDb(), {3, "L1", 0, 0, QDate(2009, 12, 2)});
        addReading(liftAndShiftDb(), {"L1", QDate(2009, 12, 2), 0, 12, 4});
        addReading(liftAndShiftDb(), {"L1", QDate(2009, 12, 1), std::nullopt, 13, 5});
    }

    bool enabled(TForm1& w, const QStringList& path) {
        QAction* action = w.menuAction(path);
        EXPECT_NE(action, nullptr) << path.join(" > ").toStdString();
        return action && action->isEnabled();
    }

    void pick(TForm1& w, int row) {
        QListView* list = w.serialList();
        list->setCurrentIndex(list->model()->index(row, 0));
    }
};

// The lists and grids the window fills from the databases, once per engine.
class DesktopWindowLists : public OnBothEngines<DesktopWindow> {};
TPLUS_ON_BOTH_ENGINES(DesktopWindowLists);

const QStringList kFixedMenu{"DataBase", "Fixed DataBase"};
const QStringList kLiftMenu{"DataBase", "Lift and Shift DataBase"};

} // namespace

TEST_F(DesktopWindow, CaptionStatusAndMenusFollowTheModeButton) {
    TForm1 w(startedController());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kelvaron"));
    EXPECT_EQ(w.modeButton()->text(), QStringLiteral("Change to Lift and Shift"));
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral(" Fixed Mode"));
    EXPECT_TRUE(enabled(w, kFixedMenu));
    EXPECT_FALSE(enabled(w, kLiftMenu));
    EXPECT_EQ(w.totalLabel()->text(), QStringLiteral("2"));
    EXPECT_TRUE(w.option(FilterOption::AllTarvolin)->isChecked());
    EXPECT_FALSE(w.option(FilterOption::ByKelvaronSms)->isEnabled());
    EXPECT_FALSE(w.historyGrid()->isVisibleTo(&w));
    EXPECT_FALSE(w.datePanel()->isVisibleTo(&w));
    // Windows of later versions: shown, never usable.
    for (const QStringList& path :
         {QStringList{"DataBase", "Fixed DataBase", "Patrol Data", "Import from PDA"},
          QStringList{"DataBase", "Fixed DataBase", "Patrol Data", "Import from FTP"},
          QStringList{"DataBase", "Fixed DataBase", "Create PDA DataBase"},
          QStringList{"DataBase", "Lift and Shift DataBase", "Create PDA DataBase"},
          QStringList{"Settings", "FTP Settings"}, QStringList{"Reports", "Last Patrol"},
          QStringList{"Reports", "Lift and Shift DataBase Report"}})
        EXPECT_FALSE(enabled(w, path)) << path.join(" > ").toStdString();
    EXPECT_TRUE(
        enabled(w, {"DataBase", "Fixed DataBase", "Modify DataBase", "New empty DataBase"}));
    EXPECT_TRUE(enabled(w, {"DataBase", "Fixed DataBase", "File", "Load"}));
    EXPECT_TRUE(enabled(w, {"Help", "About..."}));

    w.modeButton()->click();
    EXPECT_EQ(w.modeButton()->text(), QStringLiteral("Change to Fixed"));
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral(" Lift and Shift Mode"));
    EXPECT_FALSE(enabled(w, kFixedMenu));
    EXPECT_TRUE(enabled(w, kLiftMenu));
    EXPECT_EQ(w.totalLabel()->text(), QStringLiteral("1"));
    EXPECT_EQ(w.serialList()->model()->index(0, 0).data().toString(), QStringLiteral("L1"));

    w.modeButton()->click();
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral(" Fixed Mode"));
    EXPECT_TRUE(enabled(w, kFixedMenu));
    EXPECT_FALSE(enabled(w, kLiftMenu));
    EXPECT_EQ(w.totalLabel()->text(), QStringLiteral("2"));
}

TEST_F(DesktopWindow, MakingTheWindowRunsNoStartUpAndItShowsTheStartUpThatFollows) {
    MainController& c = makeController();
    TForm1 w(c);
    EXPECT_TRUE(m_starts.isEmpty()) << m_starts.join('|').toStdString();
    EXPECT_EQ(w.totalLabel()->text(), QStringLiteral("0"));
    c.startUp();
    EXPECT_EQ(m_starts, QStringList{"belquist.exe t+"});
    EXPECT_EQ(w.totalLabel()->text(), QStringLiteral("2"));
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral(" Fixed Mode"));
}

TEST_F(DesktopWindow, ClientAreaIs566By546) {
    TForm1 w(startedController());
    w.show();
    EXPECT_EQ(w.centralWidget()->width(), 566);
    EXPECT_EQ(w.centralWidget()->height() + w.statusBar()->height(), 546);
    EXPECT_EQ(w.height() - w.menuBar()->height(), 546);
}

TEST_P(DesktopWindowLists, PickingAReferenceShowsItsHistoryGridInBothModes) {
    TForm1 w(startedController());
    w.show();
    pick(w, 0);
    ASSERT_TRUE(w.historyGrid()->isVisible());
    QAbstractItemModel* grid = w.historyGrid()->model();
    EXPECT_EQ(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Date"));
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->index(0, 0).data().toString(), QStringLiteral("25/11/2009"));
    EXPECT_EQ(grid->index(0, 3).data().toString(), QStringLiteral("Leak"));
    EXPECT_EQ(grid->index(1, 3).data().toString(), QStringLiteral("Not Leak"));
    keepScreenshot(w, "tarvolin-fixed.png", engine());

    w.modeButton()->click();
    EXPECT_FALSE(w.historyGrid()->isVisible());
    pick(w, 0);
    ASSERT_TRUE(w.historyGrid()->isVisible());
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->index(1, 3).data().toString(), QStringLiteral("Leak")); // empty status
    keepScreenshot(w, "tarvolin-lift-and-shift.png", engine());
}

TEST_F(DesktopWindow, OnlyAPickedReferenceShowsAHistory) {
    TForm1 w(startedController());
    w.show();
    QListView* list = w.serialList();
    // Tabbing into the list marks its first row without picking it.
    QFocusEvent tabIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(list, &tabIn);
    EXPECT_FALSE(w.historyGrid()->isVisible());
    // The arrow keys pick, as the mouse does.
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(w.historyGrid()->isVisible());
    const QString picked = list->selectionModel()->selectedIndexes().value(0).data().toString();
    EXPECT_FALSE(picked.isEmpty());
    EXPECT_EQ(w.historyGrid()->model()->rowCount(), picked == "F1" ? 2 : 0);
}

TEST_P(DesktopWindowLists, DatePanelFollowsTheOptionsAndTheRangeBox) {
    TForm1 w(startedController());
    w.show();
    w.option(FilterOption::Leak)->click();
    EXPECT_TRUE(w.datePanel()->isVisible());
    EXPECT_TRUE(w.rangeBox()->isVisible());
    EXPECT_FALSE(w.toPicker()->isEnabled());
    w.rangeBox()->click();
    EXPECT_TRUE(w.toPicker()->isEnabled());
    EXPECT_EQ(w.serialList()->model()->rowCount(), 1); // F1 has status 1

    w.option(FilterOption::Missed)->click();
    EXPECT_FALSE(w.rangeBox()->isVisible());
    EXPECT_FALSE(w.rangeBox()->isChecked());
    EXPECT_FALSE(w.toPicker()->isVisible());
    EXPECT_TRUE(w.option(FilterOption::Missed)->isChecked());

    w.option(FilterOption::AllTarvolin)->click();
    EXPECT_FALSE(w.datePanel()->isVisible());
    EXPECT_EQ(w.totalLabel()->text(), QStringLiteral("2"));
}

// "Export for GIS" writes the current mode's loggers with a position.
TEST_F(DesktopWindow, ExportForGisTakesTheCurrentModesDatabase) {
    ASSERT_TRUE(fixedDb().exec("UPDATE Tarvolin SET coordx = '-3.7', coordy = '40.4'"));
    ASSERT_TRUE(liftAndShiftDb().exec("UPDATE Tarvolin SET coordx = '2.1', coordy = '41.3'"));
    TForm1 w(startedController());
    QAction* exportGis = w.menuAction({"DataBase", "Export for GIS"});
    ASSERT_NE(exportGis, nullptr);
    ASSERT_NE(w.menuAction({"Reports", "Alerts sent..."}), nullptr);
    struct Case {
        bool switchMode;
        const char* file;
        QStringList references;
    };
    const Case cases[] = {{false, "fixed.geojson", {"F1", "F2"}}, {true, "lift.geojson", {"L1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.switchMode)
            w.controller().switchMode();
        m_dialogs.fileAnswers = {m_dir->file(c.file)};
        exportGis->trigger();
        QFile file(m_dir->file(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList references;
        for (const QJsonValue& f : QJsonDocument::fromJson(file.readAll())["features"].toArray())
            references << f["properties"]["reference"].toString();
        EXPECT_EQ(references, c.references);
    }
}

TEST_F(DesktopWindow, AboutBoxOpensWithoutBlockingAndOkHidesIt) {
    TForm1 w(startedController());
    w.show();
    TAboutBox about(&w);
    w.setAboutBox(&about);
    QAction* open = w.menuAction({"Help", "About..."});
    open->trigger();
    open->trigger(); // already open: still one box, still shown
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(about.isModal());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About..."));
    QStringList texts;
    for (QLabel* label : about.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Product Name : Kelvaron"));
    EXPECT_TRUE(texts.contains("Version: 3.0.1"));
    QPushButton* ok = about.findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    ok->click();
    EXPECT_FALSE(about.isVisible());
    w.modeButton()->click(); // the main window went on working throughout
    EXPECT_EQ(w.statusLabel()->text(), QStringLiteral(" Lift and Shift Mode"));
}

TEST_P(DesktopWindowLists, EditShowsTheLoggerEditorAndItsChangesRefillTheList) {
    TForm1 w(startedController());
    std::unique_ptr<QWidget> editor = createLoggerEditor(w, *m_session);
    if (!editor)
        GTEST_SKIP() << "the logger editor is not part of this build";
    QAction* edit = w.menuAction({"DataBase", "Fixed DataBase", "Modify DataBase", "Edit"});
    ASSERT_TRUE(edit->isEnabled());
    edit->trigger();
    EXPECT_TRUE(editor->isVisible());
    addLogger(fixedDb(), {9, "F9"});
    ASSERT_TRUE(QMetaObject::invokeMethod(editor.get(), "loggersChanged"));
    EXPECT_EQ(w.totalLabel()->text(), QStringLiteral("3"));
}
