#pragma once

#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVector>

#include <functional>

class QPainter;

// One printed item of a band: a fixed label, or the value of a field of the record being printed,
// as text. Measurements are millimetres inside the band.
struct ReportItem
{
    enum class Kind { Label, Field };

    Kind kind = Kind::Label;
    QString text;     // the label's text, or the field's name
    QPointF position; // left and top edge
    QFont font;
    QSizeF fixedSize; // empty: the item sizes itself to its text
};

// A horizontal strip of the page. Its items are left-aligned, unframed, on white.
struct ReportBand
{
    QSizeF size; // millimetres
    QVector<ReportItem> items;
};

namespace ReportDrawing {

// The smallest share of its own size a value is shrunk to before it is cut with an ellipsis.
inline constexpr double SmallestScale = 0.7;

// A field's text by the field's name; null when there is no record to print.
using FieldText = std::function<QString(const QString &field)>;

// Draws the band with its top left corner at `topLeft` (millimetres from the painter's origin).
// A label wraps at the band's edge. A value stays on its line: when it does not fit the room
// before the next item on that line (or the band's edge) it is drawn smaller, down to
// SmallestScale, and what still does not fit is cut with an ellipsis.
void drawBand(QPainter &painter, const ReportBand &band, QPointF topLeft, double dotsPerMillimetre,
              const FieldText &fieldText);

// The room in millimetres a field item has on its line.
double roomOnLine(const ReportBand &band, const ReportItem &item);

} // namespace ReportDrawing
