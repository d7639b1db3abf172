#pragma once

#include <QIcon>

#include <functional>

class QMenu;
class QObject;
class QPainter;
class QSystemTrayIcon;

namespace tplus {

// A program's 32-pixel icon: draw() paints it on a transparent, antialiased
// canvas.
QIcon paintedIcon(const std::function<void(QPainter&)>& draw);

// The program's icon for the notification area, not yet shown: its tip is the
// program's file name without extension, menu is its popup menu.
QSystemTrayIcon* createTrayIcon(const QIcon& icon, QMenu* menu, QObject* parent);

} // namespace tplus
