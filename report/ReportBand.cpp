/*
 * Draws a strip of labels and field values at millimetre positions, scaling them to device dots.
 * drawBand() treats each item by itself: text with a fixed box is clipped to it, a label wraps,
 * and a field value is looked up, given the room roomOnLine() finds beside it, and shrunk or cut
 * by fitted() to stay on one line.
 */
#include "report/ReportBand.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace ReportDrawing {
namespace {

// Items whose tops lie this close share a line.
constexpr double LineTolerance = 2.0;
// Kept free between a value and the next item on its line.
constexpr double Gap = 1.0;
// Each try at a smaller font takes this share off.
constexpr double ShrinkStep = 0.02;

struct FittedText
{
    QFont font;
    QString text;
};

// Measured against the target device, since the same font has different widths in dots on screen
// and on paper.
double advance(const QFont &font, QPaintDevice *device, const QString &text)
{
    return QFontMetricsF(font, device).horizontalAdvance(text);
}

// `room` is in device dots. The font must be sized in points, as pointSizeF() is -1 for one sized
// in pixels and the scaling would then be meaningless.
FittedText fitted(const QFont &font, QPaintDevice *device, const QString &text, double room)
{
    if (advance(font, device, text) <= room)
        return {font, text};
    QFont smaller = font;
    // Tries 98 %, 96 % and so on down to 70 %, taking the first that fits; a 12-point font ends at
    // 8.4. The 1e-9 keeps rounding in the repeated subtraction from skipping the last step.
    for (double scale = 1.0 - ShrinkStep; scale >= SmallestScale - 1e-9; scale -= ShrinkStep) {
        smaller.setPointSizeF(font.pointSizeF() * scale);
        if (advance(smaller, device, text) <= room)
            return {smaller, text};
    }
    smaller.setPointSizeF(font.pointSizeF() * SmallestScale);
    return {smaller, QFontMetricsF(smaller, device).elidedText(text, Qt::ElideRight, room)};
}

} // namespace

double roomOnLine(const ReportBand &band, const ReportItem &item)
{
    double right = band.size.width();
    for (const ReportItem &other : band.items) {
        const bool sameLine = std::abs(other.position.y() - item.position.y()) < LineTolerance;
        if (&other != &item && sameLine && other.position.x() > item.position.x())
            right = std::min(right, other.position.x() - Gap);
    }
    return right - item.position.x();
}

void drawBand(QPainter &painter, const ReportBand &band, QPointF topLeft, double dotsPerMillimetre,
              const FieldText &fieldText)
{
    const auto dots = [dotsPerMillimetre](double millimetres) { return millimetres * dotsPerMillimetre; };
    for (const ReportItem &item : band.items) {
        const double x = dots(topLeft.x() + item.position.x());
        const double y = dots(topLeft.y() + item.position.y());
        // Saved and restored per item, so the clip of a fixed box does not cut the items after it.
        painter.save();
        painter.setPen(Qt::black);
        if (!item.fixedSize.isEmpty()) {
            const QRectF box(x, y, dots(item.fixedSize.width()), dots(item.fixedSize.height()));
            painter.setFont(item.font);
            painter.setClipRect(box);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item.text);
        } else if (item.kind == ReportItem::Kind::Label) {
            // Sized to its text: it grows to the right and wraps only at the band's edge.
            const QRectF box(x, y, dots(band.size.width() - item.position.x()), dots(band.size.height() * 4));
            painter.setFont(item.font);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, item.text);
        } else {
            const double room = dots(roomOnLine(band, item));
            const FittedText value = fitted(item.font, painter.device(), fieldText(item.text), room);
            painter.setFont(value.font);
            painter.drawText(QRectF(x, y, room, dots(band.size.height())),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, value.text);
        }
        painter.restore();
    }
}

} // namespace ReportDrawing
