#pragma once

// TForm5, "DataBase edition menu": the logger editor window on the fixed
// database. The main window creates it hidden, calls show() (and raise())
// on "Edit", and connects loggersChanged() to its "All Tarvolin" refill.
// Database errors leave the click handlers as exceptions, which the
// application class shows.

#include "connection.h"
#include "logger_editor.h"
#include "message_box_dialogs.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tplus::desktop {

class TForm5 : public QWidget {
    Q_OBJECT
public:
    explicit TForm5(db::Connection& fixedDb, QWidget* parent = nullptr);

    LoggerEditor& editor() { return m_editor; }

signals:
    // A logger was saved, added or deleted.
    void loggersChanged();

private:
    class PanelFollowsEditor;
    void RadioButton1Click();
    void ComboBox1Change(int index);
    void NewClick();
    void SaveClick();
    void AddClick();
    void DeleteClick();
    void CancelClick();

    LoggerBoxes boxes() const;
    void showBoxes(const LoggerBoxes& boxes);
    void showPanel();
    void reloadList();

    MessageBoxDialogs m_dialogs;
    LoggerEditor m_editor;
    QRadioButton* m_radio = nullptr;
    QLabel* m_prompt = nullptr;
    QComboBox* m_list = nullptr;
    QPushButton* m_new = nullptr;
    QFrame* m_panel = nullptr;
    QLineEdit* m_serial = nullptr;
    QLineEdit* m_reference = nullptr;
    QLineEdit* m_latitude = nullptr;
    QLineEdit* m_longitude = nullptr;
    QLineEdit* m_location = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace tplus::desktop
