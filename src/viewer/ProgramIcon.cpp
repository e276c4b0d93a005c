/*
 * Paints the icon from plain shapes on a grid of 16 units, so that one drawing serves every size.
 */
#include "viewer/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

namespace sorenta {

QImage ProgramIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 48 a unit is 3 pixels, so the screen is 42 by 30 pixels.
    const qreal unit = size / 16.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 60, 120));
    painter.drawRoundedRect(QRectF(unit, 2 * unit, 14 * unit, 10 * unit), unit, unit);
    painter.setBrush(QColor(240, 240, 220));
    // The bars begin at 4, 6.5 and 9 units; the last ends at 10.2, inside the screen, which ends
    // at 12.
    for (int row = 0; row < 3; ++row)
        painter.drawRect(QRectF(3 * unit, (4 + 2.5 * row) * unit, 10 * unit, 1.2 * unit));
    painter.setBrush(QColor(40, 60, 120));
    painter.drawRect(QRectF(6 * unit, 12 * unit, 4 * unit, 2 * unit));
    painter.end();
    return image;
}

QIcon ProgramIcon()
{
    QIcon icon;
    // QPixmap needs a running QGuiApplication, so ProgramIcon() must not be called before there is
    // one.
    for (const int size : {16, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
    return icon;
}

}  // namespace sorenta
