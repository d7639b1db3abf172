#include "analyzer_fixture.h"
#include "analyzer_window.h"
#include "screenshots.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::analyzer;

namespace {

// The window over a program that read its settings, as the program's main
// builds them; the pass is not started.
class AnalyzerWindow : public tplus::test::AnalyzerOnBothEngines {
protected:
    VeskProgram& readProgram() {
        program.readSettings();
        return program;
    }
    VeskProgram program;
};

TEST_P(AnalyzerWindow, ShowsItsControlsThenHidesItself) {
    dir.writeLines("vesk.ini", {"", "1", "", ""});
    dir.writeLines("1.vesk", {tplus::test::headerLine("34600"), "hello"});
    TForm1 form(readProgram());
    // The window shows the program; it does not start its pass.
    EXPECT_FALSE(program.passTimer().isActive());
    form.show();
    EXPECT_EQ(form.windowTitle(), "Olmvik Veltraxia 1.0");
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    QStringList labels;
    for (QLabel* label : form.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_EQ(labels, QStringList{"Introduzca código mensaje Vesk"});
    auto* button = form.findChild<QPushButton*>("Button1");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Análisis");
    auto* messages = form.findChild<QListWidget*>("FileListBox1");
    ASSERT_NE(messages, nullptr);
    ASSERT_EQ(messages->count(), 1);
    EXPECT_EQ(messages->item(0)->text(), "1.vesk");
    auto* menu = form.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), "Salir");
    EXPECT_EQ(program.settings().exportMode, "1");

    if (const QByteArray shot = qgetenv("VESK_SCREENSHOT"); !shot.isEmpty())
        form.grab().save(QString::fromLocal8Bit(shot));

    // The hide timer moves the window away 1 ms after start.
    for (int i = 0; i < 50 && form.isVisible(); ++i)
        QTest::qWait(10);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.hideTimer().isActive());
}

TEST_P(AnalyzerWindow, MinimizeMovesTheWindowAway) {
    dir.writeLines("vesk.ini", {"", "1", "", ""});
    TForm1 form(readProgram());
    form.hideTimer().stop();
    form.show();
    ASSERT_TRUE(form.isVisible());
    form.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(form.isVisible());
}

TEST_P(AnalyzerWindow, AnalysisButtonFillsTheResultMemo) {
    dir.writeLines("vesk.ini", {"", "1", "", ""});
    TForm1 form(readProgram());
    form.findChild<QLineEdit*>("Edit1")->setText(
        tplus::test::reportText("0012", "01", {tplus::test::RecordFields{}}));
    form.findChild<QPushButton*>("Button1")->click();
    const QString memo = form.findChild<QPlainTextEdit*>("Memo1")->toPlainText();
    EXPECT_TRUE(memo.startsWith("Serial SMS repeater: 12 (0012)\n")) << memo.toStdString();
    EXPECT_TRUE(memo.contains("Intensidad de GSM: 4C"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Recepcion_Tplus"), 1);
}

// After a pass the window shows what the program holds: the account of the
// last file, an empty code field and the files that are left.
TEST_P(AnalyzerWindow, AfterThePassTheWindowShowsTheProgramsState) {
    using tplus::test::recordFor;
    dir.writeLines("vesk.ini", {"", "", "", ""}); // no export
    dir.writeLines("1.vesk", {tplus::test::headerLine("34600"),
                              tplus::test::reportText("0012", "01", {recordFor("00", "0001")})});
    dir.writeLines("2.vesk", {tplus::test::headerLine("34600"),
                              tplus::test::reportText("0013", "01", {recordFor("00", "0002")})});
    TForm1 form(readProgram());
    auto* list = form.findChild<QListWidget*>("FileListBox1");
    ASSERT_EQ(list->count(), 2);
    // A file that comes during the pass, after the last turn it could take.
    setPauseFunction([&](int) {
        if (!QFile::exists(dir.file("3.vesk")))
            dir.writeLines("3.vesk", {tplus::test::headerLine("34600"), "late"});
    });
    program.runPass();
    QCoreApplication::processEvents();
    EXPECT_EQ(program.lastPass().analysed, QStringList({"1.vesk", "2.vesk"}));
    const QString memo = form.findChild<QPlainTextEdit*>("Memo1")->toPlainText();
    EXPECT_EQ(memo, program.resultMemo().join('\n'));
    EXPECT_TRUE(memo.startsWith("Serial SMS repeater: 13 (0013)\n")) << memo.toStdString();
    EXPECT_EQ(form.findChild<QLineEdit*>("Edit1")->text(), QString());
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "3.vesk");

    if (!tplus::test::screenshotFolder().isEmpty()) {
        form.hideTimer().stop();
        form.show();
        QCoreApplication::processEvents();
        tplus::test::keepScreenshot(form, "vesk-after-pass.png", GetParam());
    }
}

} // namespace

TPLUS_ON_BOTH_ENGINES(AnalyzerWindow);
