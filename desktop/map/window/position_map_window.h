#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class QWebEngineView;

namespace tplus::desktop {

inline const char* const kMapScreenshotName = "UltPat.bmp";

// "Tarvolin Position Map": the browser with the map page, and under it the
// date, the logger picked on the map and "Tarvolin History". About 2 s
// after a document completes it saves the browser area as "UltPat.bmp".
class PositionMapWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 954;
    static constexpr int kClientHeight = 698;
    static constexpr int kBrowserWidth = 953;
    static constexpr int kBrowserHeight = 745;
    static constexpr int kPanelHeight = 71;
    static constexpr int kScreenshotMs = 2000;
    // Time for the page to draw itself without its inputs before the capture.
    static constexpr int kCaptureRepaintMs = 300;

    explicit PositionMapWindow(QWidget* parent = nullptr);

    QWebEngineView* browser() const { return m_browser; }
    void setDateText(const QString& text);
    void setPickedLogger(const QString& reference);
    QLabel* dateLabel() const { return m_dateLabel; }
    QLabel* pickedLoggerLabel() const { return m_pickedLabel; }
    QPushButton* historyButton() const { return m_historyButton; }
    QTimer& screenshotTimer() { return m_screenshotTimer; }

    // Saves the browser area as a BMP of its size, replacing the file.
    // Throws IoError when the file cannot be written.
    void captureBrowser(const QString& path);

signals:
    // A document of the browser completed.
    void documentComplete();
    // "Tarvolin History".
    void historyRequested();

private:
    void Timer1Timer() { takeScreenshotWhenComplete(); }
    void takeScreenshotWhenComplete();
    void documentCompleted();

    QWebEngineView* m_browser = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_pickedLabel = nullptr;
    QPushButton* m_historyButton = nullptr;
    QTimer m_screenshotTimer;
    bool m_complete = false;
};

using TForm2 = PositionMapWindow;

} // namespace tplus::desktop
