#pragma once

#include <QWidget>

class QLabel;

namespace tplus::desktop {

// "Informe Patrulla": the page being generated or printed.
class ReportStatusWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReportStatusWindow(QWidget* parent = nullptr);

    // Shows the window with the text and lets it paint before going on.
    void setStatus(const QString& text);
    QString status() const;

private:
    QLabel* m_label = nullptr;
};

} // namespace tplus::desktop
