#include "main_window.h"
#include "mock_clock.h"
#include "patrol_reports.h"
#include "report_command.h"
#include "report_files.h"
#include "report_fixture.h"
#include "report_painter.h"
#include "report_preview.h"
#include "report_setup_dialog.h"
#include "report_status_window.h"
#include "report_windows.h"
#include "wait_until.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include "screenshots.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

using tplus::test::keepScreenshot;

// Answers the next modal window of type T once it is up; the answer must
// close it.
template <typename T> void answerModal(std::function<void(T*)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(window);
        }
    });
    poll->start(20);
}

QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

void clickOk(QDialog* dialog) {
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

class ReportWindowsTest : public ReportFixture {
protected:
    void addLoggers(int count) {
        for (int i = 0; i < count; ++i)
            addLogger(fixedDb(),
                      {7000 + i, QStringLiteral("Sector %1").arg(i, 3, 10, QChar('0')), 0,
                       i % 4 == 0 ? 1 : 0, QDate(2009, 11, 25 - i % 2), 40 + i % 9, 10 + i % 5});
    }
};

} // namespace

TEST(ReportSetupDialogTest, OffersCopiesCollationDuplexDestinationsAndFormats) {
    ReportSetupDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Opciones de Salida"));
    EXPECT_EQ(dialog.destination(ReportDestination::Preview)->text(), QStringLiteral("Preview"));
    EXPECT_EQ(dialog.destination(ReportDestination::Printer)->text(), QStringLiteral("Printer"));
    EXPECT_EQ(dialog.destination(ReportDestination::File)->text(), QStringLiteral("File"));
    EXPECT_EQ(items(dialog.fileFormat()), (QStringList{"Plain Text (TXT)", "Adobe Acrobat (PDF)"}));
    QStringList buttons;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        buttons.append(button->text());
    EXPECT_TRUE(buttons.contains("Printer Setup...")) << buttons.join(',').toStdString();
    EXPECT_TRUE(buttons.contains("Preview Setup..."));
    QStringList checks;
    for (const QCheckBox* box : dialog.findChildren<QCheckBox*>())
        checks.append(box->text());
    EXPECT_EQ(checks, (QStringList{"Collate", "Duplex"}));

    // Preview is the first choice; the format is only for a file.
    EXPECT_TRUE(dialog.destination(ReportDestination::Preview)->isChecked());
    EXPECT_FALSE(dialog.fileFormat()->isEnabled());
    dialog.destination(ReportDestination::File)->setChecked(true);
    EXPECT_TRUE(dialog.fileFormat()->isEnabled());
    dialog.show();
    keepScreenshot(dialog, "report-setup.png");
}

TEST(ReportSetupDialogTest, GivesBackWhatWasSet) {
    ReportOutputChoice cases[4];
    cases[1].destination = ReportDestination::Printer;
    cases[1].copies = 3;
    cases[1].collate = true;
    cases[1].duplex = true;
    cases[2].destination = ReportDestination::File;
    cases[2].format = ReportFileFormat::Text;
    cases[3].destination = ReportDestination::File;
    cases[3].format = ReportFileFormat::Pdf;
    cases[3].previewZoom = 150;
    for (const ReportOutputChoice& c : cases) {
        ReportSetupDialog dialog;
        dialog.setChoice(c);
        const ReportOutputChoice got = dialog.choice();
        EXPECT_EQ(got.destination, c.destination);
        EXPECT_EQ(got.copies, c.copies);
        EXPECT_EQ(got.collate, c.collate);
        EXPECT_EQ(got.duplex, c.duplex);
        EXPECT_EQ(got.format, c.format);
        EXPECT_EQ(got.previewZoom, c.previewZoom);
    }
}

TEST(ReportSetupDialogTest, PreviewSetUpSetsTheZoomAndCancelKeepsIt) {
    ReportSetupDialog dialog;
    QPushButton* previewSetup = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Preview Setup..."))
            previewSetup = button;
    ASSERT_NE(previewSetup, nullptr);
    const std::pair<bool, int> answers[] = {{true, 150}, {false, 60}};
    for (const auto& [accept, zoom] : answers) {
        answerModal<QInputDialog>([accept, zoom](QInputDialog* input) {
            input->setIntValue(zoom);
            accept ? input->accept() : input->reject();
        });
        previewSetup->click();
    }
    EXPECT_EQ(dialog.choice().previewZoom, 150);
}

TEST_F(ReportWindowsTest, ThroughTheSetUpDialogToAPdfFile) {
    addLoggers(3);
    ReportWindows windows;
    m_dialogs.fileAnswers = {m_dir->file("patrulla.pdf")};
    QString title;
    answerModal<ReportSetupDialog>([&title](ReportSetupDialog* dialog) {
        title = dialog->windowTitle();
        dialog->destination(ReportDestination::File)->click();
        dialog->fileFormat()->setCurrentText("Adobe Acrobat (PDF)");
        clickOk(dialog);
    });
    ASSERT_TRUE(runPatrolReport(reportRequest(OperatingMode::Fixed), windows, m_dialogs))
        << m_dialogs.notices.join('\n').toStdString();
    EXPECT_EQ(title, QStringLiteral("Opciones de Salida"));
    EXPECT_EQ(m_dialogs.fileFilters, QStringList{"Adobe Acrobat (PDF)|*.pdf"});
    const QString text = pdfText(m_dir->file("patrulla.pdf"));
    EXPECT_TRUE(text.contains("Sector 002")) << text.toStdString();
    // The status window told the pages and is gone.
    EXPECT_EQ(windows.statusWindow().windowTitle(), QStringLiteral("Informe Patrulla"));
    EXPECT_EQ(windows.statusWindow().status(), QStringLiteral("Printing page 1"));
    EXPECT_FALSE(windows.statusWindow().isVisible());

    // The next report starts from the last choice; Cancel sends nothing.
    ReportFileFormat offered = ReportFileFormat::Text;
    answerModal<ReportSetupDialog>([&offered](ReportSetupDialog* dialog) {
        offered = dialog->choice().format;
        dialog->reject();
    });
    EXPECT_FALSE(runPatrolReport(reportRequest(OperatingMode::Fixed), windows, m_dialogs));
    EXPECT_EQ(offered, ReportFileFormat::Pdf);
}

TEST_F(ReportWindowsTest, PreviewIsMaximisedAtTheChosenZoomWithEveryPage) {
    addLoggers(120);
    writeMapPicture(m_dir->file("UltPat.bmp"));
    const ReportContent report = content(OperatingMode::Fixed);
    QPdfWriter counting(m_dir->file("count.pdf"));
    setReportPageLayout(counting);
    const int pages = paintReport(report, counting);
    ASSERT_GT(pages, 1);

    ReportWindows windows;
    std::unique_ptr<QPrintPreviewDialog> preview =
        makeReportPreview(windows.printer(), report, 100);
    preview->show();
    auto* view = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(view, nullptr);
    view->updatePreview();
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Vista Preliminar"));
    EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(view->zoomMode(), QPrintPreviewWidget::CustomZoom);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 1.0);
    int fitButtons = 0;
    for (const QAction* action : preview->findChildren<QAction*>()) {
        if (action->text().startsWith("Fit ")) {
            ++fitButtons;
            EXPECT_FALSE(action->isChecked()) << action->text().toStdString();
        }
    }
    EXPECT_EQ(fitButtons, 2);
    EXPECT_EQ(view->pageCount(), pages);
    EXPECT_EQ(windows.printer().docName(), QStringLiteral("ReportPrinter Report"));
    // The offscreen platform has no window manager to maximise it.
    preview->resize(1000, 900);
    tplus::test::waitUntil([&] { return preview->height() >= 900; }, 5000);
    keepScreenshot(*preview, "report-preview.png");
    preview->close();

    // Through the set-up's choice: the preview comes up modal at its zoom.
    ReportOutputChoice choice;
    choice.previewZoom = 150;
    QString title;
    double zoom = 0;
    bool statusShown = true;
    answerModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* dialog) {
        title = dialog->windowTitle();
        zoom = dialog->findChild<QPrintPreviewWidget*>()->zoomFactor();
        statusShown = windows.statusWindow().isVisible();
        dialog->reject();
    });
    windows.preview(report, choice);
    EXPECT_EQ(title, QStringLiteral("Vista Preliminar"));
    EXPECT_DOUBLE_EQ(zoom, 1.5);
    // The status window told the pages and left the preview to the operator.
    EXPECT_EQ(windows.statusWindow().status(), QStringLiteral("Generating page %1").arg(pages));
    EXPECT_FALSE(statusShown);
    EXPECT_FALSE(windows.statusWindow().isVisible());
}

TEST_F(ReportWindowsTest, PrintsToThePrinterWithTheChosenCopies) {
    addLoggers(3);
    ReportWindows windows;
    windows.printer().setOutputFormat(QPrinter::PdfFormat);
    windows.printer().setOutputFileName(m_dir->file("printed.pdf"));
    ReportOutputChoice choice;
    choice.destination = ReportDestination::Printer;
    choice.copies = 2;
    choice.collate = true;
    windows.print(content(OperatingMode::Fixed), choice);
    EXPECT_EQ(windows.printer().copyCount(), 2);
    EXPECT_TRUE(windows.printer().collateCopies());
    EXPECT_EQ(windows.printer().docName(), QStringLiteral("ReportPrinter Report"));
    EXPECT_TRUE(pdfText(m_dir->file("printed.pdf")).contains("Sector 001"));
    EXPECT_EQ(windows.statusWindow().status(), QStringLiteral("Printing page 1"));
}

TEST_F(ReportWindowsTest, WithoutAPrinterTheOperatorIsToldWhatToDo) {
    addLoggers(1);
    ReportWindows windows;
    // What Qt gives on a machine without printers.
    windows.printer().setOutputFormat(QPrinter::PdfFormat);
    windows.printer().setOutputFileName(QString());
    answerModal<ReportSetupDialog>([](ReportSetupDialog* dialog) {
        dialog->destination(ReportDestination::Printer)->click();
        clickOk(dialog);
    });
    EXPECT_FALSE(runPatrolReport(reportRequest(OperatingMode::Fixed), windows, m_dialogs));
    EXPECT_EQ(m_dialogs.notices, QStringList{"No printer is set up: choose one with \"Printer "
                                             "Setup...\" or send the report to a file."});
    EXPECT_FALSE(windows.statusWindow().isVisible());
}

// The menu's command on the main window's databases, program directory and clock.
TEST_F(ReportWindowsTest, MenuCommandReportsTheModesDatabaseAtTheClocksTime) {
    addLogger(liftAndShiftDb(), {3001, "Obra Norte", 0, 1, QDate(2009, 12, 2)});
    ASSERT_TRUE(
        QFile::copy(QDir(shippedDir()).filePath("Informe_it.rav"), m_dir->file("Informe_it.rav")));
    tplus::test::MockClock clock(QDateTime(QDate(2009, 12, 3), QTime(6, 15, 0)));
    PatrolReports reports(*m_session, m_dialogs, nullptr);
    m_dialogs.fileAnswers = {m_dir->file("lift.pdf")};
    answerModal<ReportSetupDialog>([](ReportSetupDialog* dialog) {
        dialog->destination(ReportDestination::File)->click();
        clickOk(dialog);
    });
    ASSERT_TRUE(reports.run(OperatingMode::LiftAndShift))
        << m_dialogs.notices.join('\n').toStdString();
    const QString text = pdfText(m_dir->file("lift.pdf"));
    EXPECT_TRUE(text.contains("Printed: 03/12/2009 06:15:00")) << text.toStdString();
    EXPECT_TRUE(text.contains("Obra Norte"));
    EXPECT_TRUE(text.contains("Database: t+it ("));
}

TEST_F(ReportWindowsTest, ReportsMenuRunsTheCurrentModesReport) {
    TForm1 w(makeController());
    QList<OperatingMode> runs;
    w.setReportCommand([&runs](OperatingMode mode) { runs.append(mode); });
    QAction* lastPatrol = w.menuAction({"Reports", "Last Patrol"});
    QAction* liftReport = w.menuAction({"Reports", "Lift and Shift DataBase Report"});
    ASSERT_TRUE(lastPatrol && liftReport);
    EXPECT_TRUE(lastPatrol->isEnabled());
    EXPECT_FALSE(liftReport->isEnabled());
    lastPatrol->trigger();

    w.modeButton()->click();
    EXPECT_FALSE(lastPatrol->isEnabled());
    EXPECT_TRUE(liftReport->isEnabled());
    liftReport->trigger();
    EXPECT_EQ(runs, (QList<OperatingMode>{OperatingMode::Fixed, OperatingMode::LiftAndShift}));
}
