#pragma once

#include "vesk_program.h"

#include <QTimer>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;

namespace tplus::analyzer {

// The analyzer's window "Olmvik Veltraxia 1.0": the code field, the button
// "Análisis", the result memo, the message list and the export memo of the
// program it shows. It hides itself into the notification area right after
// start and is never shown again; the popup menu of the icon holds "Salir".
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(VeskProgram& program, QWidget* parent = nullptr);
    ~TForm1() override;

    VeskProgram& program() { return m_program; }
    bool iconPresent() const { return m_iconPresent; }
    QTimer& hideTimer() { return m_hideTimer; }

    void Button1Click();
    void Salir1Click();
    void Timer2Timer();
    void FormDestroy();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormShow();
    void addIcon();
    void deleteIcon();
    void endProgram();
    // The code field and the memos follow the program once per turn of the
    // event loop: a pass that changes them after every file lays out text
    // only once, when it is over.
    void scheduleTexts();
    void applyTexts();

    VeskProgram& m_program;
    QLineEdit* m_codeField = nullptr;
    QPushButton* m_analyseButton = nullptr;
    QPlainTextEdit* m_resultMemo = nullptr;
    QListWidget* m_messageList = nullptr;
    QPlainTextEdit* m_exportMemo = nullptr;
    QMenu* m_popupMenu = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QTimer m_hideTimer;
    bool m_iconPresent = false;
    bool m_textsPending = false;
};

} // namespace tplus::analyzer
