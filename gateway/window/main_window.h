#pragma once

#include "check_cycle.h"
#include "tray_presence.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace tplus::gateway {

// The gateway's one window: the manual terminal, the buttons, the working
// buffers, and the hiding into the notification area. All work is the
// check cycle's; the window shows it and hands the operator's clicks on.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(CheckCycle* cycle, QWidget* parent = nullptr);
    ~TForm1() override;

    TrayPresence& tray() { return m_tray; }
    CheckCycle* cycle() const { return m_cycle; }

    // The mail staging line and the outbox list, for the mail and outbox steps.
    void setMailStagingLine(const QString& text);
    void setOutboxList(const QStringList& names);

    // Handlers named as the operator's documentation names them.
    void FormActivate();
    void ConectarClick();
    void EnviarClick();
    void Button6Click();
    void Button1Click();
    void Button2Click();
    void Button4Click();
    void Button5Click();
    void Timer7Timer();
    void hideToTray();
    void openFromTray();

    QPushButton* Conectar = nullptr;
    QLineEdit* comando = nullptr;
    QPushButton* Enviar = nullptr;
    QPushButton* CtrlZ = nullptr;
    QLabel* lampOn = nullptr;
    QLabel* lampRx = nullptr;
    QLabel* lampTx = nullptr;
    QCheckBox* Borrar = nullptr;
    QLabel* deletionLabel = nullptr;
    QProgressBar* deletionBar = nullptr;
    QPushButton* forzarChequeo = nullptr;
    QPushButton* checkSms = nullptr;
    QPushButton* acondicionaDebug = nullptr;
    QPushButton* envioSms = nullptr;
    QPlainTextEdit* Memo3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QLineEdit* mensaje = nullptr;
    QListWidget* FileListBox1 = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showListing();
    void showLines(QPlainTextEdit* memo, const QList<QByteArray>& lines);
    void lamp(QLabel* label, bool on);
    void flash(QLabel* label);
    void syncFromSettings();

    CheckCycle* m_cycle;
    QTimer m_trayTimer{this}; // Timer7: into the notification area after start-up
    TrayPresence m_tray;
    bool m_insertarRC = true; // "Insertar RC": on, not shown
    bool m_minimizingForResize = false;
    bool m_loadedOnce = false;
};

} // namespace tplus::gateway
