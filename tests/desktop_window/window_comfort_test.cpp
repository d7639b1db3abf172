// The main window on a network of many loggers: it grows, it searches, its
// grid sorts and marks leaks, every refill starts at the top, and what it
// tells the operator is current and carries its title.
#include "desktop_fixture.h"
#include "logger_editor_window.h"
#include "main_window.h"
#include "message_box_dialogs.h"
#include "patrol_file.h"
#include "patrol_import.h"
#include "screenshots.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <set>

using namespace tplus::desktop;
using namespace tplus::desktop::test;
using tplus::test::keepScreenshot;

namespace {

constexpr int kLoggers = 300;

// 300 loggers "Calle <n>" and "pozo <n>" in both letter cases, every tenth
// leaking, every third missed on the latest patrol, and one logger "R-7"
// with readings of every kind.
class WindowComfort : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        tplus::db::Connection& t = fixedDb();
        ASSERT_TRUE(t.beginTransaction());
        for (int i = 0; i < kLoggers; ++i)
            addLogger(t,
                      {1000 + i,
                       (i % 2 ? QStringLiteral("Calle %1") : QStringLiteral("pozo %1")).arg(i), 0,
                       i % 10 == 0 ? 1 : 0, i % 3 ? QDate(2009, 11, 25) : QDate(2009, 11, 20)});
        addLogger(t, {7, "R-7", 0, 1, QDate(2009, 11, 25)});
        addReading(t, {"R-7", QDate(2009, 11, 25), 1, 100, 9});
        addReading(t, {"R-7", QDate(2009, 10, 3), 0, 30, 12});
        addReading(t, {"R-7", QDate(2009, 11, 2), 1, 5, 40});
        addReading(t, {"R-7", QDate(2008, 12, 30), 0, 45, 1});
        ASSERT_TRUE(t.commit());
    }

    static QStringList listed(TForm1& w) {
        QStringList items;
        QAbstractItemModel* model = w.serialList()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            items << model->index(row, 0).data().toString();
        return items;
    }
    static QStringList column(TForm1& w, int column) {
        QStringList values;
        QAbstractItemModel* grid = w.historyGrid()->model();
        for (int row = 0; row < grid->rowCount(); ++row)
            values << grid->index(row, column).data().toString();
        return values;
    }
    void pick(TForm1& w, const QString& reference) {
        QAbstractItemModel* model = w.serialList()->model();
        // Scrolled down to it: a long list shows its first screen first.
        while (model->canFetchMore({}))
            model->fetchMore({});
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == reference)
                w.serialList()->setCurrentIndex(model->index(row, 0));
    }
    void clickHeader(TForm1& w, int section) {
        QHeaderView* header = w.historyGrid()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
};

// What the window shows and stores through the database, once per engine.
class WindowComfortLists : public OnBothEngines<WindowComfort> {};
TPLUS_ON_BOTH_ENGINES(WindowComfortLists);

} // namespace

TEST_F(WindowComfort, EveryRefillShowsTheListFromItsFirstItem) {
    TForm1 w(startedController());
    w.show();
    QListView* list = w.serialList();
    for (QRadioButton* option : {w.option(FilterOption::Leak), w.option(FilterOption::AllTarvolin),
                                 w.option(FilterOption::Missed)}) {
        list->scrollToBottom();
        ASSERT_GT(list->verticalScrollBar()->value(), 0);
        option->click();
        EXPECT_EQ(list->verticalScrollBar()->value(), 0) << option->text().toStdString();
        EXPECT_EQ(list->indexAt(QPoint(2, 2)).row(), 0) << option->text().toStdString();
    }
    // Picking an item deep in the list leaves it where it is.
    list->scrollToBottom();
    const int bottom = list->verticalScrollBar()->value();
    list->setCurrentIndex(list->model()->index(list->model()->rowCount() - 1, 0));
    EXPECT_TRUE(w.historyGrid()->isVisible());
    EXPECT_EQ(list->verticalScrollBar()->value(), bottom);
}

TEST_P(WindowComfortLists, SearchFieldNarrowsOnTopOfTheFilterAndClears) {
    TForm1 w(startedController());
    w.show();
    QLineEdit* search = w.searchField();
    QTest::keyClicks(search, "CALLE 1");
    // Any letter case, anywhere in the reference: Calle 1, Calle 11 ... Calle 199.
    QStringList expected;
    for (int i = 1; i < kLoggers; i += 2)
        if (QString::number(i).startsWith('1'))
            expected << QStringLiteral("Calle %1").arg(i);
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(listed(w), expected);
    EXPECT_EQ(w.totalLabel()->text(), QString::number(expected.size()));

    // On top of "Leak": every tenth logger leaks, all of them "pozo".
    search->clear();
    QTest::keyClicks(search, "pozo 1");
    w.option(FilterOption::Leak)->click();
    EXPECT_EQ(search->text(), QStringLiteral("pozo 1"));
    EXPECT_EQ(listed(w),
              QStringList({"pozo 10", "pozo 100", "pozo 110", "pozo 120", "pozo 130", "pozo 140",
                           "pozo 150", "pozo 160", "pozo 170", "pozo 180", "pozo 190"}));
    EXPECT_EQ(w.totalLabel()->text(), QStringLiteral("11"));
    keepScreenshot(w, "tarvolin-search.png", engine());

    search->clear();
    EXPECT_EQ(listed(w).size(), kLoggers / 10 + 1); // R-7 leaks too
    EXPECT_EQ(w.totalLabel()->text(), QString::number(kLoggers / 10 + 1));
    EXPECT_EQ(m_controller->serialList().count(), kLoggers / 10 + 1);
}

TEST_P(WindowComfortLists, HistoryGridSortsByAClickedColumnAndMarksLeakRows) {
    TForm1 w(startedController());
    w.show();
    pick(w, "R-7");
    ASSERT_TRUE(w.historyGrid()->isVisible());
    // Newest first until a column is clicked.
    EXPECT_EQ(column(w, 0), QStringList({"25/11/2009", "02/11/2009", "03/10/2009", "30/12/2008"}));
    clickHeader(w, 1);
    EXPECT_EQ(column(w, 1), QStringList({"5", "30", "45", "100"})); // as numbers
    clickHeader(w, 1);
    EXPECT_EQ(column(w, 1), QStringList({"100", "45", "30", "5"}));
    clickHeader(w, 0);
    EXPECT_EQ(column(w, 0), QStringList({"30/12/2008", "03/10/2009", "02/11/2009", "25/11/2009"}));
    clickHeader(w, 2);
    EXPECT_EQ(column(w, 2), QStringList({"1", "9", "12", "40"}));

    // Leak rows in the warning colour, the others as the grid paints them.
    QAbstractItemModel* grid = w.historyGrid()->model();
    for (int row = 0; row < grid->rowCount(); ++row) {
        const bool leak = grid->index(row, 3).data().toString() == QLatin1String("Leak");
        for (int col = 0; col < 4; ++col)
            EXPECT_EQ(grid->index(row, col).data(Qt::BackgroundRole).isValid(), leak)
                << row << "," << col;
    }
    const QBrush warning = grid->index(3, 0).data(Qt::BackgroundRole).value<QBrush>();
    EXPECT_NE(warning.color(), w.historyGrid()->palette().base().color());

    // Another logger keeps the column the operator chose.
    pick(w, "pozo 0");
    EXPECT_EQ(grid->rowCount(), 0);
    pick(w, "R-7");
    EXPECT_EQ(column(w, 2), QStringList({"1", "9", "12", "40"}));
}

TEST_F(WindowComfort, OpensAtItsSizeAndTheListAndGridGrowWithTheWindow) {
    TForm1 w(startedController());
    w.show();
    const QSize opening = w.size();
    EXPECT_EQ(w.centralWidget()->width(), TForm1::kClientWidth);
    EXPECT_EQ(w.centralWidget()->height() + w.statusBar()->height(), TForm1::kClientHeight);
    EXPECT_EQ(w.minimumSize(), opening);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    const QRect list = w.serialList()->geometry();
    const QRect grid = w.historyGrid()->geometry();
    const QPoint total = w.totalLabel()->parentWidget()->pos();
    EXPECT_EQ(grid, QRect(202, 136, 356, 368));

    w.resize(opening + QSize(400, 300));
    QApplication::processEvents();
    EXPECT_EQ(w.serialList()->geometry(), list.adjusted(0, 0, 0, 300));
    EXPECT_EQ(w.historyGrid()->geometry(), grid.adjusted(0, 0, 400, 300));
    EXPECT_EQ(w.totalLabel()->parentWidget()->pos(), total + QPoint(0, 300));
    EXPECT_EQ(w.modeButton()->geometry().right(), w.centralWidget()->width() - 9);

    w.resize(opening);
    QApplication::processEvents();
    EXPECT_EQ(w.serialList()->geometry(), list);
    EXPECT_EQ(w.historyGrid()->geometry(), grid);
}

TEST_F(WindowComfort, ScreenshotsAtTheOpeningSizeAndMaximised) {
    TForm1 w(startedController());
    w.show();
    QTest::keyClicks(w.searchField(), "r-");
    pick(w, "R-7");
    ASSERT_TRUE(w.historyGrid()->isVisible());
    EXPECT_EQ(w.totalLabel()->text(), QStringLiteral("1"));
    keepScreenshot(w, "tarvolin-default.png");
    w.showMaximized();
    QApplication::processEvents();
    EXPECT_GE(w.historyGrid()->width(), 356);
    keepScreenshot(w, "tarvolin-maximised.png");
}

// Walks a menu: each entry has one mnemonic, none shared within its menu.
void expectMnemonics(QMenu* menu, const QString& path) {
    std::set<QChar> used;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString text = action->text();
        const int mark = static_cast<int>(text.indexOf('&'));
        ASSERT_GE(mark, 0) << (path + " > " + text).toStdString();
        ASSERT_LT(mark + 1, text.size()) << text.toStdString();
        EXPECT_EQ(text.count('&'), 1) << text.toStdString();
        const QChar key = text.at(mark + 1).toLower();
        EXPECT_TRUE(used.insert(key).second) << (path + " > " + text).toStdString();
        if (action->menu())
            expectMnemonics(action->menu(), path + " > " + text);
    }
}

TEST_F(WindowComfort, MenusHaveAMnemonicForEveryEntry) {
    TForm1 w(startedController());
    std::set<QChar> top;
    for (QAction* action : w.menuBar()->actions()) {
        const QString text = action->text();
        ASSERT_TRUE(text.contains('&')) << text.toStdString();
        EXPECT_TRUE(top.insert(text.at(text.indexOf('&') + 1).toLower()).second);
        expectMnemonics(action->menu(), text);
    }
    // The captions read as they always did.
    EXPECT_NE(
        w.menuAction({"DataBase", "Lift and Shift DataBase", "Patrol Data", "Import from FTP"}),
        nullptr);
    EXPECT_NE(w.menuAction({"Reports", "Lift and Shift DataBase Report"}), nullptr);
}

TEST_P(WindowComfortLists, TheTotalIsCurrentWhileTheImportNoticeIsOpen) {
    m_dir->writeLines("patrol.csv", {"04080073,\"AA ____ ____\",\"REF-1\",\"41,386/2,175\",\"\","
                                     "\"\",\"25/11/2009\",\"L\",45,12,\"\""});
    TForm1 w(startedController());
    w.show();
    QString totalWhileOpen;
    m_dialogs.onNotice = [&](const QString&) { totalWhileOpen = w.totalLabel()->text(); };
    m_dialogs.confirmAnswers = {true};
    m_dialogs.fileAnswers = {m_dir->file("patrol.csv")};
    w.menuAction({"DataBase", "Fixed DataBase", "Patrol Data", "Import from file"})->trigger();
    ASSERT_EQ(m_dialogs.notices, QStringList{"1 line: 1 imported, 0 refused"});
    EXPECT_EQ(totalWhileOpen, QString::number(kLoggers + 2));
}

TEST_F(WindowComfort, NoticesAndProgressCarryTheTitleOfTheirWindow) {
    TForm1 main(startedController());
    TForm5 editor(fixedDb());
    main.show();
    editor.show();
    for (QWidget* parent : {static_cast<QWidget*>(&main), static_cast<QWidget*>(&editor)}) {
        MessageBoxDialogs dialogs(parent);
        QString caption;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                caption = box->windowTitle();
                box->accept();
            }
        });
        dialogs.notice("Done");
        EXPECT_EQ(caption, parent->windowTitle());
    }
    EXPECT_EQ(MessageBoxDialogs(&main).noticeCaption(), QStringLiteral("Kelvaron"));
    EXPECT_EQ(MessageBoxDialogs(&editor).noticeCaption(), QStringLiteral("DataBase edition menu"));
}

TEST_F(WindowComfort, TheProgressBoxStopsWhenCancelled) {
    TForm1 main(startedController());
    main.show();
    MessageBoxDialogs dialogs(&main);
    const std::unique_ptr<ProgressDisplay> progress = dialogs.progress("Importing \"x.csv\"");
    ASSERT_TRUE(progress->setProgress(0, 10000));
    EXPECT_TRUE(progress->setProgress(5000, 10000));
    auto* box = main.findChild<QProgressDialog*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Kelvaron"));
    EXPECT_TRUE(box->labelText().contains("line 5,000 of 10,000"))
        << box->labelText().toStdString();
    EXPECT_EQ(box->value(), 5000);
    box->cancel();
    EXPECT_FALSE(progress->setProgress(5050, 10000));
}

TEST_P(WindowComfortLists, ALongImportKeepsTheWindowAliveAndItsCancelStoresNothing) {
    const QStringList lines = tplus::test::patrolFileLines(10000, 20000000);
    TForm1 main(startedController());
    main.show();
    MessageBoxDialogs dialogs(&main);
    // The window's events go on during the import; the operator presses
    // "Cancel" once the box is up.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        if (auto* box = main.findChild<QProgressDialog*>(); box && ticks == 20)
            box->cancel();
    });
    tick.start(0);
    const std::unique_ptr<ProgressDisplay> progress = dialogs.progress("Importing \"big.csv\"");
    PatrolImportOptions options;
    options.progress = progress.get();
    const PatrolImportReport report =
        importPatrolLines(fixedDb(), lines, QDate(2009, 12, 1), "big.csv", options);
    tick.stop();
    EXPECT_GE(ticks, 20);
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(countRows(fixedDb(), "Tarvolin"), kLoggers + 1);
}
