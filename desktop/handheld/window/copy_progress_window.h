#pragma once

#include "device_link.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;

namespace tplus::desktop {

// The copy's progress window: 320 x 160, centred, "Copying files ...", the
// moving-file animation, the bar and "Copy file : " with the source. It
// holds the other windows while it is up; its close box gives the copy up.
class CopyProgressWindow : public QDialog, public CopyProgress {
    Q_OBJECT
public:
    explicit CopyProgressWindow(const CopyFormProperties& properties, QWidget* parent = nullptr);

    void step(int percent, const QString& label) override;
    bool cancelled() const override { return m_cancelled; }

    QProgressBar* bar() const { return m_bar; }
    QLabel* label() const { return m_label; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QProgressBar* m_bar = nullptr;
    QLabel* m_label = nullptr;
    bool m_cancelled = false;
};

// Progress windows for the link's copies.
DeviceLink::ProgressFactory copyProgressWindows(QWidget* parent = nullptr);

} // namespace tplus::desktop
