#pragma once

#include <QFrame>

class QComboBox;
class QPushButton;

namespace tplus::desktop {

class PdaPatrolImport;

// The PDA file panel over the middle of the main window: "Select File", the
// handheld's patrol files, "OK" and "Cancel". It shows what the import
// holds and hands the clicks to it.
class PdaFilePanel : public QFrame {
    Q_OBJECT
public:
    PdaFilePanel(PdaPatrolImport& import, QWidget* parent);

    QComboBox* fileList() const { return m_files; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void placeInTheMiddle();

    PdaPatrolImport& m_import;
    QComboBox* m_files = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace tplus::desktop
