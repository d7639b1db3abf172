#pragma once

#include "ftp_settings.h"

#include <QFrame>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace tplus::desktop {

// The FTP settings panel over the middle of the main window: "Server
// Address:", "User:", "Password:" (masked), "Port:", "Pasive Mode", "Save"
// and "Cancel", bound to the settings query.
class FtpSettingsPanel : public QFrame {
    Q_OBJECT
public:
    FtpSettingsPanel(FtpSettingsQuery& query, QWidget* parent = nullptr);

    // "Settings" > "FTP Settings": the query's values, typed ones included.
    void open();

    QLineEdit* serverEdit() const { return m_server; }
    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLineEdit* portEdit() const { return m_port; }
    QCheckBox* passiveBox() const { return m_passive; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    // Why the typed port cannot be saved; empty when it can.
    QString portProblem() const;
    FtpSettings typed() const;
    void save();
    void cancel();

    FtpSettingsQuery& m_query;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_port = nullptr;
    QCheckBox* m_passive = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace tplus::desktop
