#include "tray_presence.h"

#include "tray_icon.h"

#include <QPainter>

namespace tplus::gateway {

namespace {

// A small envelope: the gateway carries messages.
QIcon gatewayIcon() {
    return paintedIcon([](QPainter& painter) {
        painter.setPen(QPen(QColor(20, 60, 120), 2));
        painter.setBrush(QColor(250, 230, 120));
        painter.drawRect(3, 8, 26, 17);
        painter.drawLine(3, 8, 16, 18);
        painter.drawLine(29, 8, 16, 18);
    });
}

} // namespace

TrayPresence::TrayPresence(QObject* parent) : QObject(parent) {
    connect(m_menu.addAction(QStringLiteral("Salir")), &QAction::triggered, this,
            &TrayPresence::quitRequested);
    connect(m_menu.addAction(QStringLiteral("Abrir")), &QAction::triggered, this,
            &TrayPresence::openRequested);
    connect(m_menu.addAction(QStringLiteral("Forzar")), &QAction::triggered, this,
            &TrayPresence::forceRequested);
    m_nextCheck = m_menu.addAction(QStringLiteral(" "));
}

TrayPresence::~TrayPresence() {
    remove();
}

bool TrayPresence::isAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayPresence::add() {
    m_present = true;
    if (!isAvailable())
        return;
    if (!m_icon)
        m_icon.reset(createTrayIcon(gatewayIcon(), &m_menu, nullptr));
    if (!m_toolTip.isEmpty())
        m_icon->setToolTip(m_toolTip);
    m_icon->show();
}

void TrayPresence::remove() {
    if (m_icon)
        m_icon->hide();
    m_present = false;
}

void TrayPresence::setNextCheckCaption(const QString& caption) {
    m_nextCheck->setText(caption);
}

void TrayPresence::setToolTip(const QString& text) {
    m_toolTip = text;
    if (m_icon)
        m_icon->setToolTip(text);
}

} // namespace tplus::gateway
