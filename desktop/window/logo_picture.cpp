#include "logo_picture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tplus::desktop {

QPixmap kelvaronLogo(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(0, 70, 160));
    gradient.setColorAt(1, QColor(0, 150, 210));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1), 6, 6);
    // A drop: the leak the loggers listen for.
    painter.setBrush(QColor(255, 255, 255, 220));
    const qreal h = size.height();
    QPainterPath drop;
    drop.moveTo(h * 0.45, h * 0.15);
    drop.cubicTo(h * 0.2, h * 0.5, h * 0.2, h * 0.85, h * 0.45, h * 0.85);
    drop.cubicTo(h * 0.7, h * 0.85, h * 0.7, h * 0.5, h * 0.45, h * 0.15);
    painter.drawPath(drop);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    const QString name = QStringLiteral("Kelvaron");
    const QRectF textArea(h * 0.78, 0, size.width() - h * 0.78 - 3, h);
    // The largest size at which the name fits beside the drop.
    for (int pixels = static_cast<int>(h * 0.3); pixels > 6; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetricsF(font).horizontalAdvance(name) <= textArea.width())
            break;
    }
    painter.setFont(font);
    painter.drawText(textArea, Qt::AlignVCenter, name);
    return pixmap;
}

} // namespace tplus::desktop
