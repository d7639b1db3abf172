#include "position_map_window.h"

#include "ansi_text_file.h"
#include "io_error.h"
#include "program_directory.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace tplus::desktop {

PositionMapWindow::PositionMapWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Tarvolin Position Map"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kClientWidth, kClientHeight);

    // Taller than the window: its lower part lies under the panel and below
    // the edge, and the screenshot has its whole size.
    m_browser = new QWebEngineView(this);
    m_browser->setObjectName(QStringLiteral("WebBrowser1"));
    m_browser->setGeometry(0, 0, kBrowserWidth, kBrowserHeight);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(0, kClientHeight - kPanelHeight, kClientWidth, kPanelHeight);
    panel->setAutoFillBackground(true);
    m_dateLabel = new QLabel(panel);
    m_dateLabel->setObjectName(QStringLiteral("Label1"));
    m_dateLabel->setGeometry(48, 32, 150, 16);
    auto* caption = new QLabel(QStringLiteral("Tarvolin serial number:"), panel);
    caption->setGeometry(208, 32, 190, 16);
    m_pickedLabel = new QLabel(panel);
    m_pickedLabel->setObjectName(QStringLiteral("Label3"));
    m_pickedLabel->setGeometry(408, 32, 180, 16);
    QFont bold = m_pickedLabel->font();
    bold.setBold(true);
    m_pickedLabel->setFont(bold);
    m_historyButton = new QPushButton(QStringLiteral("Tarvolin History"), panel);
    m_historyButton->setObjectName(QStringLiteral("Button1"));
    m_historyButton->setGeometry(592, 24, 209, 25);
    panel->raise();

    m_screenshotTimer.setObjectName(QStringLiteral("Timer1"));
    m_screenshotTimer.setInterval(kScreenshotMs);
    connect(&m_screenshotTimer, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(m_browser, &QWebEngineView::loadStarted, this, [this] { m_complete = false; });
    connect(m_browser, &QWebEngineView::loadFinished, this, [this](bool) { documentCompleted(); });
    connect(m_historyButton, &QPushButton::clicked, this, &PositionMapWindow::historyRequested);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void PositionMapWindow::setDateText(const QString& text) {
    m_dateLabel->setText(text);
}

void PositionMapWindow::setPickedLogger(const QString& reference) {
    // The reference is shown as written, never as markup.
    m_pickedLabel->setTextFormat(Qt::PlainText);
    m_pickedLabel->setText(reference);
}

void PositionMapWindow::documentCompleted() {
    m_complete = true;
    emit documentComplete();
    if (!m_screenshotTimer.isActive())
        m_screenshotTimer.start();
}

void PositionMapWindow::takeScreenshotWhenComplete() {
    if (!m_complete || m_browser->page()->isLoading())
        return;
    // Stopped first: a file that cannot be written is reported once.
    m_screenshotTimer.stop();
    QDir::setCurrent(tplus::programDirectory());
    const QString path = tplus::programPath(QString::fromLatin1(kMapScreenshotName));
    // The report's picture shows the map alone: the page hides its inputs
    // and zoom buttons for the capture, which waits for that to be drawn.
    QWebEnginePage* page = m_browser->page();
    page->runJavaScript(
        QStringLiteral("window.tplusCapture ? (window.tplusCapture(true), true) : false"),
        [this, page, path](const QVariant& hidden) {
            const auto capture = [this, page, path, hidden] {
                captureBrowser(path);
                if (hidden.toBool())
                    page->runJavaScript(QStringLiteral("window.tplusCapture(false)"));
            };
            // From a timer: a file that cannot be written reaches the error box.
            QTimer::singleShot(hidden.toBool() ? kCaptureRepaintMs : 0, this, capture);
        });
}

void PositionMapWindow::captureBrowser(const QString& path) {
    QImage image = m_browser->grab(QRect(0, 0, kBrowserWidth, kBrowserHeight))
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
    if (image.size() != QSize(kBrowserWidth, kBrowserHeight)) {
        // Always the browser area's size, whatever the screen's scale.
        image = image.scaled(kBrowserWidth, kBrowserHeight, Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    QBuffer bmp;
    bmp.open(QIODevice::WriteOnly);
    if (!image.save(&bmp, "BMP"))
        throw IoError(cannotCreateFileText(path, QStringLiteral("The picture cannot be encoded")));
    writeWholeFile(path, bmp.data());
}

} // namespace tplus::desktop
