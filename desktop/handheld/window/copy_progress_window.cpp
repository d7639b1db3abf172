#include "copy_progress_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace tplus::desktop {

namespace {

// TMSCE1: a sheet travelling from the handheld to the folder, drawn so that
// the program needs no clip of its own.
class CopyAnimation : public QWidget {
public:
    explicit CopyAnimation(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("TMSCE1"));
        auto* frames = new QTimer(this);
        connect(frames, &QTimer::timeout, this, [this] {
            m_frame = (m_frame + 1) % kFrames;
            update();
        });
        frames->start(60);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int h = height();
        // The handheld at the left, the folder at the right.
        p.setPen(QPen(Qt::darkGray, 1.5));
        p.setBrush(QColor(70, 70, 80));
        p.drawRoundedRect(QRectF(6, 4, 26, h - 8), 4, 4);
        p.setBrush(QColor(170, 210, 240));
        p.drawRect(QRectF(10, 9, 18, h - 24));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(width() - 50, h / 2 - 12, 42, 28));
        p.drawRect(QRectF(width() - 50, h / 2 - 17, 16, 6));
        // The sheet on its way.
        const double travel = width() - 100;
        const double x = 38 + travel * m_frame / (kFrames - 1);
        const double lift = 10 * std::sin(3.14159 * m_frame / (kFrames - 1));
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(QRectF(x, h / 2 - 10 - lift, 16, 20));
        p.drawLine(QPointF(x + 3, h / 2 - 4 - lift), QPointF(x + 13, h / 2 - 4 - lift));
        p.drawLine(QPointF(x + 3, h / 2 + 1 - lift), QPointF(x + 13, h / 2 + 1 - lift));
    }

private:
    static constexpr int kFrames = 24;
    int m_frame = 0;
};

} // namespace

CopyProgressWindow::CopyProgressWindow(const CopyFormProperties& properties, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("copyProgressWindow"));
    setWindowTitle(properties.caption);
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if (properties.sysMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(320, 160);

    auto* animation = new CopyAnimation(this);
    animation->setGeometry(16, 12, 288, 56);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setGeometry(16, 80, 288, 20);
    m_bar->setVisible(properties.progress);
    m_label = new QLabel(properties.labelCaption, this);
    m_label->setObjectName(QStringLiteral("progressLabel"));
    m_label->setGeometry(16, 108, 288, 40);
    m_label->setWordWrap(true);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void CopyProgressWindow::step(int percent, const QString& label) {
    m_bar->setValue(percent);
    m_label->setText(label);
}

void CopyProgressWindow::closeEvent(QCloseEvent* event) {
    m_cancelled = true;
    event->ignore();
}

void CopyProgressWindow::reject() {
    m_cancelled = true;
}

DeviceLink::ProgressFactory copyProgressWindows(QWidget* parent) {
    return [parent](const CopyFormProperties& properties) -> std::unique_ptr<CopyProgress> {
        auto window = std::make_unique<CopyProgressWindow>(properties, parent);
        window->show();
        return window;
    };
}

} // namespace tplus::desktop
