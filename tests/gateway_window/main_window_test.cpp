#include "cycle_timer.h"
#include "error_hub.h"
#include "expected_problems.h"
#include "fake_serial_port.h"
#include "main_window.h"
#include "mock_clock.h"
#include "program_dir_fixture.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace tplus;
using namespace tplus::gateway;

namespace {

QStringList modemIni(const QString& deleteFlag, const QString& stayOpen) {
    return {"p",     "/dev/fake", "b",        "3", "d",      "2", "p", "0", "s", "1", "i",
            "60000", "b",         deleteFlag, "a", stayOpen, "h", "",  "u", "",  "c", ""};
}

class GatewayWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setErrorHandler([this](const QString& text) { m_errors << text; });
    }
    void TearDown() override { setErrorHandler({}); }

    test::ProgramDir m_dir{false};
    std::shared_ptr<test::FakeLine> m_line = std::make_shared<test::FakeLine>();
    CheckCycle m_cycle{test::fakeFactory(m_line)};
    QStringList m_errors;
};

TEST_F(GatewayWindow, HasItsCaptionSizeAndElements) {
    TForm1 window(&m_cycle);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Descompresión SMS/GPRS Vexilo V4.6"));
    EXPECT_EQ(window.size(), QSize(689, 588));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window.Conectar->text(), "Conectar");
    EXPECT_FALSE(window.Enviar->isEnabled());
    EXPECT_EQ(window.CtrlZ->text(), "Ctrl Z");
    EXPECT_EQ(window.lampOn->text() + window.lampRx->text() + window.lampTx->text(), "OnRxTx");
    EXPECT_EQ(window.Borrar->text(), QStringLiteral("Borrar mensajes de SIM según se procesan"));
    EXPECT_TRUE(window.deletionLabel->isHidden());
    EXPECT_TRUE(window.deletionBar->isHidden());
    EXPECT_EQ(window.forzarChequeo->text(), "Forzar Chequeo");
    EXPECT_EQ(window.acondicionaDebug->text(), "acondiciona debug");
    EXPECT_EQ(window.envioSms->text(), "Envio SMS");
    QStringList items;
    for (QAction* action : window.tray().menu()->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{"Salir", "Abrir", "Forzar", " "}));
    EXPECT_TRUE(test::cycleTimer(window, "Timer7").isActive());
    EXPECT_EQ(test::cycleTimer(window, "Timer7").interval(), 1000);
}

TEST_F(GatewayWindow, ShowLoadsTheSettingsAndTimer7HidesIntoTheTray) {
    m_dir.writeLines("modem.ini", modemIni("si", "si"));
    test::MockClock clock(QDateTime({2026, 6, 30}, {23, 59, 30}));
    TForm1 window(&m_cycle);
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.Borrar->isChecked());
    EXPECT_TRUE(m_cycle.settings().stayOpen);
    EXPECT_EQ(window.tray().menu()->actions().at(3)->text(), m_cycle.nextCheckCaption());
    EXPECT_EQ(m_cycle.nextCheckCaption(), "01/07/2026 00:00:30") << "now plus line 12's 60000 ms";
    window.Borrar->setChecked(false);
    EXPECT_FALSE(m_cycle.settings().deleteAfterProcessing);

    window.Timer7Timer();
    EXPECT_TRUE(window.tray().isPresent());
    EXPECT_FALSE(test::cycleTimer(window, "Timer7").isActive());
    window.openFromTray();
    EXPECT_FALSE(window.tray().isPresent()) << "showing the window removes the icon";
}

TEST_F(GatewayWindow, TrayMenuOpensForcesAndEnds) {
    m_dir.writeLines("modem.ini", modemIni("no", "no"));
    TForm1 window(&m_cycle);
    window.show();
    QApplication::processEvents();
    window.Timer7Timer();
    const QList<QAction*> items = window.tray().menu()->actions();
    ASSERT_EQ(items.size(), 4);
    items[1]->trigger(); // "Abrir"
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(window.tray().isPresent());
    items[2]->trigger(); // "Forzar": the check tick opens the port, ESC first
    const QList<QString> opened{"open", "write \x1B"};
    EXPECT_EQ(m_line->events, opened);
    EXPECT_TRUE(m_cycle.isRunning());
    test::cycleTimer(m_cycle, "Timer3").stop();
    items[3]->trigger(); // the next-check caption does nothing
    EXPECT_EQ(m_line->events, opened);
    items[0]->trigger(); // "Salir"
    EXPECT_FALSE(window.isVisible());
}

TEST_F(GatewayWindow, ResizeMinimizesUnlessTheStayOpenFlagIsSet) {
    TForm1 window(&m_cycle);
    window.show();
    m_dir.writeLines("modem.ini", modemIni("no", "si"));
    window.FormActivate();
    window.showNormal();
    window.resize(700, 600);
    QApplication::processEvents();
    EXPECT_FALSE(window.isMinimized());

    m_dir.writeLines("modem.ini", modemIni("no", "no"));
    window.FormActivate();
    window.resize(710, 610);
    QApplication::processEvents();
    EXPECT_TRUE(window.isMinimized());
}

TEST_F(GatewayWindow, TerminalButtonsDriveThePort) {
    TForm1 window(&m_cycle);
    window.comando->setText("at+cmgs=\"1\"");
    window.Button6Click();
    EXPECT_EQ(window.comando->text(), QString("at+cmgs=\"1\"") + QChar(26));
    window.EnviarClick();
    ASSERT_EQ(m_errors.size(), 1) << "a closed port reports the serial error";
    EXPECT_EQ(m_errors[0], "fake port is not open");
    window.ConectarClick();
    EXPECT_EQ(window.Conectar->text(), "Desconectar");
    EXPECT_TRUE(window.Enviar->isEnabled());
    window.comando->setText("ati");
    window.EnviarClick();
    EXPECT_EQ(m_line->writes.last(), "ati\r\n");
    m_line->receive(QByteArray("OK\r\n\0", 5));
    EXPECT_EQ(window.Memo3->toPlainText(), "OK\n");
    window.ConectarClick();
    EXPECT_EQ(window.Conectar->text(), "Conectar");
}

TEST_F(GatewayWindow, DeletionProgressShowsThePosition) {
    TForm1 window(&m_cycle);
    emit m_cycle.deletionProgress(true, 0, 0, 3);
    EXPECT_FALSE(window.deletionLabel->isHidden());
    emit m_cycle.deletionProgress(true, 7, 2, 3);
    EXPECT_EQ(window.deletionLabel->text(), QStringLiteral("Borrando mensaje posición: 7"));
    EXPECT_EQ(window.deletionBar->value(), 2);
    emit m_cycle.deletionProgress(false, 7, 0, 0);
    EXPECT_TRUE(window.deletionLabel->isHidden());
    EXPECT_EQ(window.deletionBar->value(), 0);
}

TEST_F(GatewayWindow, MissingModemIniIsShownOnceNotAtEveryActivation) {
    test::ExpectedProblems written;
    TForm1 window(&m_cycle);
    window.FormActivate();
    window.FormActivate();
    // Once, with the file it could not find; nothing more in the log.
    EXPECT_EQ(m_errors, QStringList{"File not found: " + m_dir.file("modem.ini")});
    EXPECT_EQ(written.texts(), QStringList{});
    m_dir.writeLines("modem.ini", modemIni("no", "no"));
    window.FormActivate();
    EXPECT_EQ(m_errors.size(), 1);
    EXPECT_EQ(m_cycle.settings().serial.portName, "/dev/fake");
}

} // namespace
