#include "tray_icon.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace tplus {

QIcon paintedIcon(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
    }
    return QIcon(pixmap);
}

QSystemTrayIcon* createTrayIcon(const QIcon& icon, QMenu* menu, QObject* parent) {
    auto* trayIcon = new QSystemTrayIcon(icon, parent);
    trayIcon->setToolTip(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    trayIcon->setContextMenu(menu);
    return trayIcon;
}

} // namespace tplus
