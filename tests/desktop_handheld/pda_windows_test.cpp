#include "browser_setup.h"
#include "copy_progress_window.h"
#include "desktop_fixture.h"
#include "expected_problems.h"
#include "main_window.h"
#include "page_installer.h"
#include "pda_database_builder_window.h"
#include "pda_file_panel.h"
#include "pda_test_support.h"
#include "pda_wiring.h"
#include "wait_until.h"

#include "ansi_text_file.h"
#include "program_directory.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "screenshots.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tplus;
using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

// The page scheme must be known before the application object exists.
[[maybe_unused]] const bool kEngineReady = (prepareBrowserEngine(), true);

using tplus::test::keepScreenshot;

template <typename W> W* child(QWidget& parent, const char* name) {
    W* w = parent.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class BuilderWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        prepareBrowserProfile();
        root = makeHandheld(dir);
        fixed = dir.open("t+");
        ASSERT_TRUE(fixed->exec("INSERT INTO Almacen (nserie) VALUES (1234567), (22222222)"));
        writeAnsiLines(dir.file("error.html"), {"<html><body>No map</body></html>"});
        form = std::make_unique<TForm4>(*fixed, dialogs, link);
        form->show();
    }
    void click(const char* name) {
        QTest::mouseClick(child<QPushButton>(*form, name), Qt::LeftButton);
    }
    QListWidget* list(const char* name) { return child<QListWidget>(*form, name); }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(*form, name); }
    void select(QListWidget* l, const QString& text) {
        const QList<QListWidgetItem*> found = l->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        found[0]->setSelected(true);
        l->setCurrentItem(found[0]);
    }
    QString runScript(const QString& script) {
        QString out;
        bool done = false;
        form->browser()->page()->runJavaScript(script, [&](const QVariant& v) {
            out = v.toString();
            done = true;
        });
        tplus::test::waitUntil([&] { return done; }, 10000);
        return out;
    }

    tplus::test::ProgramDir dir;
    QString root;
    std::unique_ptr<db::Connection> fixed;
    ScriptedDialogs dialogs;
    DeviceLink link;
    std::unique_ptr<TForm4> form;
};

TEST_F(BuilderWindowTest, BuildsARowFromTheControls) {
    EXPECT_EQ(form->windowTitle(), "Create CSV for PDA");
    EXPECT_EQ(form->size(), QSize(421, 625));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->coordinateTimer().isActive());
    EXPECT_EQ(form->coordinateTimer().interval(), 2000);
    auto* stored = list("storedList");
    auto* chosen = list("chosenList");
    EXPECT_EQ(stored->count(), 2);
    EXPECT_EQ(stored->item(0)->text(), "01234567");

    EXPECT_FALSE(edit("rangeEnd")->isVisible());
    QTest::mouseClick(child<QCheckBox>(*form, "rangeBox"), Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(edit("rangeEnd")->isVisible());
    QTest::keyClicks(edit("newSerial"), "33333333");
    QTest::keyClicks(edit("rangeEnd"), "33333335");
    click("buttonAdd");
    EXPECT_EQ(stored->count(), 5);
    EXPECT_TRUE(dialogs.notices.isEmpty());

    select(stored, "01234567");
    select(stored, "33333334");
    click("buttonMoveRight");
    ASSERT_EQ(chosen->count(), 2);
    EXPECT_EQ(chosen->item(1)->text(), "33333334");

    const QRect second = chosen->visualItemRect(chosen->item(1));
    QTest::mouseClick(chosen->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(edit("serialBox")->text(), "33333334");
    QTest::keyClicks(edit("commentBox"), "Hydrant 12");
    QTest::keyClicks(edit("latitudeBox"), "41.39");
    QTest::keyClicks(edit("longitudeBox"), "2.16");
    click("buttonOk");
    EXPECT_EQ(
        form->builder().workList().mid(2),
        QStringList{R"(33333334,"AA ____ ____","Hydrant 12","41.39/2.16","","","","",0,0,"")"});
    keepScreenshot(*form, "pda-builder.png");

    select(chosen, "33333334");
    click("buttonMoveLeft");
    EXPECT_EQ(chosen->count(), 1);
    EXPECT_TRUE(edit("serialBox")->text().isEmpty());
    EXPECT_EQ(form->builder().workList().size(), 2);
}

// What the boxes cannot take as typed is said at once or written as the
// import reads it, never changed silently.
TEST_F(BuilderWindowTest, ALongCommentIsSaidAsItHappensAndADecimalCommaIsWrittenWithAPoint) {
    auto* stored = list("storedList");
    auto* chosen = list("chosenList");
    select(stored, "01234567");
    click("buttonMoveRight");
    ASSERT_EQ(chosen->count(), 1);
    QTest::mouseClick(chosen->viewport(), Qt::LeftButton, {},
                      chosen->visualItemRect(chosen->item(0)).center());
    QLabel* note = child<QLabel>(*form, "commentNote");
    QTest::keyClicks(edit("commentBox"), "Calle Mayor 5 esquin");
    EXPECT_TRUE(note->text().isEmpty());
    QTest::keyClicks(edit("commentBox"), "a");
    EXPECT_EQ(edit("commentBox")->text(), "Calle Mayor 5 esquin");
    EXPECT_EQ(note->text(), "The comment holds 20 characters: \"a\" was left out.");
    EXPECT_TRUE(note->isVisible());
    QTest::keyClick(edit("commentBox"), Qt::Key_Backspace);
    EXPECT_TRUE(note->text().isEmpty());

    QTest::keyClicks(edit("latitudeBox"), "41,39");
    QTest::keyClicks(edit("longitudeBox"), "-2,16");
    click("buttonOk");
    EXPECT_TRUE(dialogs.notices.isEmpty()) << dialogs.notices.join('\n').toStdString();
    EXPECT_EQ(
        form->builder().workList().mid(2),
        QStringList{
            R"(01234567,"AA ____ ____","Calle Mayor 5 esqui","41.39/-2.16","","","","",0,0,"")"});
    EXPECT_EQ(edit("latitudeBox")->text(), "41.39");
}

// The shipped picker page, without tiles (no network in tests): a click on
// the map fills its inputs "y" and "x", and the poll brings them to the labels.
TEST_F(BuilderWindowTest, TheMapPartReadsThePickerPageIntoTheLabels) {
    const PageInstallResult installed = installMissingPages(TPLUS_BIN_DIR, dir.path());
    ASSERT_TRUE(installed.problems.isEmpty()) << installed.problems.join('\n').toStdString();
    ASSERT_TRUE(installed.copied.contains("marcarxy.html"));
    dir.writeLines("pages.ini", {"tiles="});
    form->builder().moveToChosen({"22222222"});
    form->builder().clickChosen("22222222");
    const int top = form->y();
    click("buttonMap");
    EXPECT_EQ(form->width(), 991);
    EXPECT_EQ(form->x(), 7);
    EXPECT_EQ(form->y(), top);
    EXPECT_FALSE(child<QPushButton>(*form, "buttonMap")->isEnabled());
    ASSERT_TRUE(tplus::test::waitUntil([&] { return form->coordinateTimer().isActive(); }, 20000));
    EXPECT_TRUE(form->browser()->url().path() == "/marcarxy.html");
    EXPECT_EQ(runScript("typeof L"), "object") << "Leaflet did not load";

    // The operator clicks the map's middle.
    auto* latitude = child<QLabel>(*form, "latitudeLabel");
    auto* longitude = child<QLabel>(*form, "longitudeLabel");
    QWidget* surface = form->browser()->focusProxy();
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(tplus::test::waitUntil(
        [&] {
            QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(276, 200));
            return runScript("document.getElementById('y').value") != "";
        },
        10000));
    const QString pickedY = runScript("document.getElementById('y').value");
    const QString pickedX = runScript("document.getElementById('x').value");
    EXPECT_TRUE(tplus::test::waitUntil([&] { return latitude->text() == pickedY; }, 10000));
    EXPECT_EQ(longitude->text(), pickedX);
    bool numeric = false;
    EXPECT_LT(std::abs(pickedY.toDouble(&numeric)), 90.0);
    EXPECT_TRUE(numeric) << pickedY.toStdString();

    // An input emptied again keeps what its label shows.
    runScript("document.getElementById('x').value = ''; "
              "document.getElementById('y').value = '41.5'; 'set'");
    EXPECT_TRUE(tplus::test::waitUntil([&] { return latitude->text() == "41.5"; }, 10000));
    EXPECT_EQ(longitude->text(), pickedX);

    click("buttonAddCoordinates");
    EXPECT_EQ(edit("latitudeBox")->text(), "41.5");
    EXPECT_EQ(edit("longitudeBox")->text(), pickedX);
    QTest::qWait(800); // the page paints some time after loading
    keepScreenshot(*form, "pda-builder-map.png");

    click("buttonCloseMap");
    EXPECT_EQ(form->width(), 420);
    EXPECT_EQ(form->x(), 340);
    EXPECT_FALSE(form->coordinateTimer().isActive());
    EXPECT_TRUE(child<QPushButton>(*form, "buttonMap")->isEnabled());
}

TEST_F(BuilderWindowTest, WithoutThePickerPageTheErrorPageShows) {
    click("buttonMap");
    ASSERT_TRUE(tplus::test::waitUntil([&] { return form->coordinateTimer().isActive(); }, 20000));
    EXPECT_TRUE(form->browser()->url().path() == "/error.html");
    EXPECT_EQ(runScript("document.body.innerText"), "No map");
}

TEST_F(BuilderWindowTest, AStoreThatCannotBeReadIsShownAndTheWindowStillOpens) {
    ASSERT_TRUE(fixed->exec("DROP TABLE Almacen"));
    tplus::test::ExpectedProblems problems;
    TForm4 window(*fixed, dialogs, link);
    ASSERT_FALSE(problems.texts().isEmpty());
    for (const QString& text : problems.texts())
        EXPECT_TRUE(text.contains("no such table: Almacen")) << text.toStdString();
    EXPECT_EQ(window.builder().workList(), workListHeader());
    EXPECT_TRUE(window.builder().storedSerials().isEmpty());
}

TEST(CopyProgressWindowTest, ShowsTheBarAndTheSourceAndTheCloseBoxGivesUp) {
    CopyProgressWindow window{CopyFormProperties{}};
    window.show();
    EXPECT_EQ(window.windowTitle(), "Copying files ...");
    EXPECT_EQ(window.size(), QSize(320, 160));
    EXPECT_EQ(window.label()->text(), "Copy file : ");
    window.step(40, "Copy file : \\My Documents\\Dazavivuz Export\\ruta1.csv");
    EXPECT_EQ(window.bar()->value(), 40);
    EXPECT_EQ(window.label()->text(), "Copy file : \\My Documents\\Dazavivuz Export\\ruta1.csv");
    EXPECT_NE(window.findChild<QWidget*>("TMSCE1"), nullptr);
    QTest::qWait(200);
    keepScreenshot(window, "pda-copy-progress.png");
    EXPECT_FALSE(window.cancelled());
    window.close();
    EXPECT_TRUE(window.cancelled());
    EXPECT_TRUE(window.isVisible()) << "the copy closes its window when it ends";
}

// The desktop manager with its PDA parts wired as the program wires them.
class PdaMainWindowTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        root = makeHandheld(*m_dir);
        const QString exportDir = root + "/My Documents/Dazavivuz Export";
        for (const auto& [file, serial, reference] : {std::tuple{"ruta3.csv", "33333333", "Three"},
                                                      std::tuple{"Ruta1.csv", "11111111", "One"},
                                                      std::tuple{"ruta2.CSV", "22222222", "Two"}})
            writeAnsiLines(
                exportDir + "/" + file,
                {"\"Riduzuzaror Brenholt V5.2.0\"",
                 QStringLiteral(
                     R"(%1,"AA ____ ____","%2","41,3/2,1","","","25/11/2009","L",45,12,"")")
                     .arg(serial, reference)});
    }
    void TearDown() override {
        window.reset();
        pda.reset();
        DesktopFixture::TearDown();
    }
    TForm1& open(const QStringList& arguments = {}) {
        MainController& controller = makeController(arguments);
        pda = createPdaImport(controller, m_dialogs);
        controller.startUp();
        window = std::make_unique<TForm1>(controller);
        attachPdaWindows(*pda, *window);
        window->show();
        return *window;
    }

    // Whole inside the window's body, over its middle.
    void expectPanelInTheMiddle() {
        const QWidget* body = pda->panel->parentWidget();
        ASSERT_NE(body, nullptr);
        const QRect panel = pda->panel->geometry();
        EXPECT_TRUE(body->rect().contains(panel))
            << panel.x() << "," << panel.y() << " " << panel.width() << "x" << panel.height()
            << " in " << body->width() << "x" << body->height();
        EXPECT_LE((panel.center() - body->rect().center()).manhattanLength(), 2);
    }

    QString root;
    std::unique_ptr<PdaComponents> pda;
    std::unique_ptr<TForm1> window;
};

TEST_F(PdaMainWindowTest, ImportFromPdaThroughTheMenuAndThePanel) {
    TForm1& w = open();
    for (const QStringList& path :
         {QStringList{"DataBase", "Fixed DataBase", "Patrol Data", "Import from PDA"},
          QStringList{"DataBase", "Fixed DataBase", "Create PDA DataBase"},
          QStringList{"DataBase", "Lift and Shift DataBase", "Patrol Data", "Import from PDA"},
          QStringList{"DataBase", "Lift and Shift DataBase", "Create PDA DataBase"}})
        EXPECT_TRUE(w.menuAction(path)->isEnabled()) << path.join(" > ").toStdString();

    m_dialogs.confirmAnswers = {true};
    w.menuAction({"DataBase", "Fixed DataBase", "Patrol Data", "Import from PDA"})->trigger();
    PdaFilePanel* panel = pda->panel;
    ASSERT_TRUE(panel->isVisible());
    QStringList listed;
    for (int i = 0; i < panel->fileList()->count(); ++i)
        listed << panel->fileList()->itemText(i);
    EXPECT_EQ(listed, (QStringList{"Ruta1.csv", "ruta2.CSV", "ruta3.csv"}));
    EXPECT_EQ(panel->fileList()->currentText(), "Ruta1.csv");
    expectPanelInTheMiddle();
    keepScreenshot(w, "pda-file-panel.png");

    panel->fileList()->setCurrentIndex(2);
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    EXPECT_EQ(m_dialogs.notices,
              QStringList({"Transfer Successful", "1 line: 1 imported, 0 refused"}));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(QFileInfo::exists(m_dir->file("Patrullas/ruta3.csv")));
    EXPECT_EQ(w.serialList()->model()->rowCount(), 1);
    EXPECT_EQ(w.serialList()->model()->index(0, 0).data().toString(), "Three");

    w.menuAction({"DataBase", "Fixed DataBase", "Create PDA DataBase"})->trigger();
    EXPECT_TRUE(pda->builder->isVisible());
}

TEST_F(PdaMainWindowTest, TheStartWithIShowsThePanelOverTheNewWindow) {
    m_dialogs.confirmAnswers = {true, true};
    TForm1& w = open({"i"});
    EXPECT_EQ(w.statusLabel()->text(), " Lift and Shift Mode");
    ASSERT_TRUE(pda->panel->isVisible());
    expectPanelInTheMiddle();
    QTest::mouseClick(pda->panel->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(pda->panel->isVisible());
}

} // namespace
