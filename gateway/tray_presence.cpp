#include "tray_presence.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

namespace tplus::gateway {

namespace {

// A small envelope: the gateway carries messages.
QIcon gatewayIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 60, 120), 2));
    painter.setBrush(QColor(250, 230, 120));
    painter.drawRect(3, 8, 26, 17);
    painter.drawLine(3, 8, 16, 18);
    painter.drawLine(29, 8, 16, 18);
    return QIcon(pixmap);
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
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>(gatewayIcon());
        m_icon->setToolTip(QFileInfo(QApplication::applicationFilePath()).completeBaseName());
        m_icon->setContextMenu(&m_menu);
    }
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

} // namespace tplus::gateway
