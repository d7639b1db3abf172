#include "stay_on_top_guard.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace tplus::desktop {

namespace {

bool isModalWindow(const QWidget* widget) {
    return widget->isWindow() && widget->windowModality() != Qt::NonModal;
}

// The window system's flags only: the widget keeps its own, so the window
// goes back on top with the flags it was made with.
void setOnTop(QWidget* widget, bool onTop) {
    if (QWindow* window = widget->windowHandle())
        window->setFlag(Qt::WindowStaysOnTopHint, onTop);
}

} // namespace

StayOnTopGuard::StayOnTopGuard(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

StayOnTopGuard::~StayOnTopGuard() {
    if (qApp)
        qApp->removeEventFilter(this);
    restore();
}

QList<QWidget*> StayOnTopGuard::lowered() const {
    QList<QWidget*> widgets;
    for (const QPointer<QWidget>& widget : m_lowered)
        if (widget)
            widgets.append(widget);
    return widgets;
}

bool StayOnTopGuard::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Expose && !m_unmapped.isEmpty()) {
        // Told before it was mapped, the window manager may have missed the
        // step down: it is said again now that the window is there.
        for (qsizetype i = 0; i < m_unmapped.size(); ++i) {
            QWidget* widget = m_unmapped.at(i);
            if (widget && widget->windowHandle() == watched &&
                widget->windowHandle()->isExposed()) {
                m_unmapped.removeAt(i);
                setOnTop(widget, true);
                setOnTop(widget, false);
                break;
            }
        }
    }
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow()) {
            if (type == QEvent::Show && isModalWindow(widget))
                keepAboveTheTopWindow(widget);
            update(type == QEvent::Hide ? widget : nullptr);
        }
    }
    return QObject::eventFilter(watched, event);
}

// A window that has only just been mapped may miss its step down; the
// dialog also belongs to the stay-on-top window, which the window manager
// keeps it above.
void StayOnTopGuard::keepAboveTheTopWindow(QWidget* dialog) {
    QWindow* window = dialog->windowHandle();
    if (!window)
        return;
    const QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (parent && parent->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    QWidget* top = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != dialog && widget->isVisible() && widget->windowHandle() &&
            widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && !isModalWindow(widget))
            top = widget;
    if (QWidget* active = QApplication::activeWindow();
        active && active != dialog && active->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        top = active;
    if (top)
        window->setTransientParent(top->windowHandle());
}

void StayOnTopGuard::update(const QWidget* closing) {
    bool modalUp = false;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget != closing && widget->isVisible() && isModalWindow(widget))
            modalUp = true;
    if (modalUp)
        lower();
    else
        restore();
}

void StayOnTopGuard::lower() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || isModalWindow(widget) ||
            !widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) || m_lowered.contains(widget))
            continue;
        setOnTop(widget, false);
        m_lowered.append(widget);
        if (!widget->windowHandle() || !widget->windowHandle()->isExposed())
            m_unmapped.append(widget);
    }
}

void StayOnTopGuard::restore() {
    m_unmapped.clear();
    const QList<QPointer<QWidget>> lowered = std::exchange(m_lowered, {});
    for (const QPointer<QWidget>& widget : lowered)
        if (widget)
            setOnTop(widget, true);
}

} // namespace tplus::desktop
