#include "shell/ui/ProgramIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qel {
namespace {

QPixmap drawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    // The plot.
    p.setBrush(QColor(0x2e, 0x7d, 0x32));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    // The sun.
    p.setBrush(QColor(0xff, 0xc1, 0x07));
    p.drawEllipse(QPointF(47, 17), 8, 8);
    // The garden house: walls, roof, door.
    p.setBrush(QColor(0xff, 0xf8, 0xe1));
    p.drawRect(QRectF(14, 32, 26, 20));
    QPainterPath roof;
    roof.moveTo(10, 33);
    roof.lineTo(27, 18);
    roof.lineTo(44, 33);
    roof.closeSubpath();
    p.setBrush(QColor(0xbf, 0x36, 0x0c));
    p.drawPath(roof);
    p.setBrush(QColor(0x6d, 0x4c, 0x41));
    p.drawRect(QRectF(23, 40, 8, 12));
    return pixmap;
}

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(drawIcon(size));
    return icon;
}

} // namespace qel
