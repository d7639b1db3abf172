#pragma once

#include <QFrame>

class QComboBox;
class QLabel;
class QPushButton;

namespace tplus::desktop {

class FtpImport;

// The FTP file panel: "Select File" (or "Please wait..."), the remote names
// in a list whose edit field holds the name to fetch, "OK" and "Cancel".
class FtpFilePanel : public QFrame {
    Q_OBJECT
public:
    FtpFilePanel(FtpImport& import, QWidget* parent = nullptr);

    QLabel* caption() const { return m_caption; }
    QComboBox* fileList() const { return m_files; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void follow();

    FtpImport& m_import;
    QLabel* m_caption = nullptr;
    QComboBox* m_files = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace tplus::desktop
