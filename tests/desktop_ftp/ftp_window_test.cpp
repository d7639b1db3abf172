// The FTP entries of the main window and what the operator sees of them.
#include "error_application.h"
#include "fake_ftp_client.h"
#include "ftp_file_panel.h"
#include "ftp_import_fixture.h"
#include "ftp_settings_panel.h"
#include "main_window.h"
#include "message_box_dialogs.h"
#include "screenshots.h"
#include "transfer_progress_dialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

using namespace tplus::desktop;
using namespace tplus::desktop::test;

namespace {

const QStringList kFixedFtp = {"DataBase", "Fixed DataBase", "Patrol Data", "Import from FTP"};
const QStringList kLiftAndShiftFtp = {"DataBase", "Lift and Shift DataBase", "Patrol Data",
                                      "Import from FTP"};
const QStringList kFtpSettings = {"Settings", "FTP Settings"};

class FtpWindowTest : public FtpImportFixture {
protected:
    void SetUp() override {
        FtpImportFixture::SetUp();
        storeSettings({"ftp.example", "patrol", "secret-pw", 21, true});
        m_fake.files = {{"patrol.csv", patrolLine(4080073)}, {"second.csv", patrolLine(4080074)}};
        makeImport(m_fake);
        m_window = std::make_unique<TForm1>(*m_controller);
        m_window->setFtp(*m_settings, *m_import);
        m_import->setTransferDisplay(&m_display);
        m_window->show();
    }
    void TearDown() override {
        m_window.reset();
        FtpImportFixture::TearDown();
    }

    void screenshot(const QString& name) {
        EXPECT_FALSE(m_window->grab().toImage().isNull());
        tplus::test::keepScreenshot(*m_window, name);
    }

    FakeFtpClient m_fake;
    std::unique_ptr<TForm1> m_window;
};

} // namespace

TEST_F(FtpWindowTest, TheFtpEntriesFollowTheMode) {
    EXPECT_TRUE(m_window->menuAction(kFtpSettings)->isEnabled());
    EXPECT_TRUE(m_window->menuAction(kFixedFtp)->isEnabled());
    EXPECT_FALSE(m_window->menuAction(kLiftAndShiftFtp)->isEnabled());
    m_controller->switchMode();
    EXPECT_TRUE(m_window->menuAction(kFtpSettings)->isEnabled());
    EXPECT_FALSE(m_window->menuAction(kFixedFtp)->isEnabled());
    EXPECT_TRUE(m_window->menuAction(kLiftAndShiftFtp)->isEnabled());
}

// A progress dialog shows itself four seconds after it is made unless told
// not to: none may stand over the window before a transfer.
TEST_F(FtpWindowTest, NoTransferDialogBeforeATransfer) {
    QProgressDialog* dialog = m_window->transferProgress()->dialog();
    QTest::qWait(4500);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(FtpWindowTest, SettingsPanelFromTheMenu) {
    FtpSettingsPanel* panel = m_window->ftpSettingsPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    m_window->menuAction(kFtpSettings)->trigger();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->serverEdit()->text(), QStringLiteral("ftp.example"));
    EXPECT_EQ(panel->passwordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(m_window->rect().contains(panel->geometry()));
    screenshot("ftp-settings-panel.png");
    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(FtpWindowTest, FilePanelFromTheMenuImportsTheChosenName) {
    m_controller->switchMode();
    m_starts.clear();
    m_dialogs.confirmAnswers = {true};
    m_window->menuAction(kLiftAndShiftFtp)->trigger();
    FtpFilePanel* panel = m_window->ftpFilePanel();
    ASSERT_TRUE(panel->isVisible()) << m_dialogs.notices.join('\n').toStdString();
    EXPECT_EQ(panel->caption()->text(), QStringLiteral("Select File"));
    EXPECT_TRUE(panel->fileList()->isEditable());
    EXPECT_EQ(panel->fileList()->count(), 2);
    EXPECT_EQ(panel->fileList()->currentText(), QStringLiteral("patrol.csv"));
    screenshot("ftp-file-panel.png");

    panel->fileList()->setEditText("second.csv");
    QTest::mouseClick(panel->okButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"REF-04080074"}));
    EXPECT_EQ(m_starts, QStringList({"belquist.exe t+"}));
    // The window stays in lift and shift mode, its menus with it.
    EXPECT_EQ(m_window->modeButton()->text(), QStringLiteral("Change to Fixed"));
    EXPECT_FALSE(m_window->menuAction({"DataBase", "Fixed DataBase"})->isEnabled());
    EXPECT_TRUE(m_window->menuAction({"DataBase", "Lift and Shift DataBase"})->isEnabled());
}

TEST_F(FtpWindowTest, FilePanelCancelHidesItAndClosesTheConnection) {
    m_dialogs.confirmAnswers = {true};
    m_window->menuAction(kFixedFtp)->trigger();
    FtpFilePanel* panel = m_window->ftpFilePanel();
    ASSERT_TRUE(panel->isVisible());
    QTest::mouseClick(panel->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(m_fake.isOpen());
    EXPECT_EQ(m_controller->serialList().items(), QStringList({"F1"}));
}

TEST_F(FtpWindowTest, TransferDialogShowsTheBytesAndItsCancelStopsTheTransfer) {
    TransferProgressDialog* display = m_window->transferProgress();
    ASSERT_NE(display, nullptr);
    bool cancelled = false;
    display->begin("Downloading big.csv", [&] { cancelled = true; });
    display->progress(1024, 3500000);
    QProgressDialog* dialog = display->dialog();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->labelText(), QStringLiteral("Downloading big.csv\n1,024 of 3,500,000 bytes"));
    tplus::test::keepScreenshot(*dialog, QStringLiteral("ftp-transfer.png"));
    QPushButton* cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(dialog->windowTitle(), m_window->windowTitle());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(cancelled);
    display->end();
    EXPECT_FALSE(dialog->isVisible());
    // The keyboard is back with the main window: its menus answer at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == m_window.get(); }))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                         : "no active window");
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == nullptr || focus->window() == m_window.get())
        << focus->metaObject()->className();
    // A box with no window of its own, or an error box, takes the title of
    // the window the operator works in, never the program's name.
    EXPECT_EQ(MessageBoxDialogs().noticeCaption(), m_window->windowTitle());
    EXPECT_EQ(tplus::ErrorApplication::boxCaption(), m_window->windowTitle());
}
