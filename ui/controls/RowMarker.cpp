/*
 * Draws the marker at one, two and three times its size and keeps the pixmaps in one icon, from
 * which Qt picks the one that suits the screen.
 */
#include "ui/controls/RowMarker.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace RowMarker {

namespace {

// The triangle at `scale` times its size, for screens with more pixels per point.
QPixmap drawn(int scale)
{
    const int side = Size * scale;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QGuiApplication::palette().color(QPalette::WindowText));
    // At scale 1 the side is 10 and the margin 1, so the corners are (2, 1), (9, 5) and (2, 9).
    const qreal margin = side * 0.1;
    QPainterPath triangle;
    triangle.moveTo(margin * 2, margin);
    triangle.lineTo(side - margin, side / 2.0);
    triangle.lineTo(margin * 2, side - margin);
    triangle.closeSubpath();
    painter.drawPath(triangle);
    return pixmap;
}

} // namespace

QIcon icon()
{
    // Made on the first call, not at program start, because a pixmap needs a running
    // QGuiApplication.
    static const QIcon marker = [] {
        QIcon made;
        for (int scale : {1, 2, 3})
            made.addPixmap(drawn(scale));
        return made;
    }();
    return marker;
}

} // namespace RowMarker
