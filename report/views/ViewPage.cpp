/*
 * Paints pages described in millimetres onto a QPainter, a paged device or a PDF file. Each layer
 * rests on the one below: writing a PDF prints the document, printing draws page after page, and
 * drawing a page goes through a Canvas that turns millimetres into device dots. The page layout
 * has to be set before printing starts, since printing does not set it.
 */
#include "report/views/ViewPage.h"

#include "report/PageFonts.h"
#include "report/PdfIdentity.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include "store/base/StoreError.h"
#include "store/transfer/TargetFile.h"

namespace ViewDrawing {
namespace {

const QColor AxisColour(0x55, 0x55, 0x55);
const QColor BandColour(0xDD, 0xEE, 0xD5);
const QColor GridColour(0xCC, 0xCC, 0xCC);

// Takes positions and line widths in millimetres and scales them by one factor. Each drawing
// method sets the pen it needs, so none depends on what was drawn before it.
class Canvas
{
public:
    Canvas(QPainter &painter, double dotsPerMillimetre)
        : m_painter(painter)
        , m_scale(dotsPerMillimetre)
    {
    }

    QPointF at(QPointF mm) const { return mm * m_scale; }
    QRectF at(const QRectF &mm) const { return {mm.topLeft() * m_scale, mm.size() * m_scale}; }
    QLineF at(const QLineF &mm) const { return {at(mm.p1()), at(mm.p2())}; }

    void text(const PageText &item) const
    {
        m_painter.setFont(item.font);
        m_painter.setPen(item.colour);
        const QRectF box = at(item.box);
        QString shown = item.text;
        // A single line too long for its box ends in an ellipsis. The metrics are taken for the
        // painter's device, so the measured width is in the same dots as the box; wrapped text is
        // left whole.
        if (!(item.flags & Qt::TextWordWrap)) {
            const QFontMetricsF metrics(item.font, m_painter.device());
            shown = metrics.elidedText(item.text, Qt::ElideRight, box.width());
        }
        m_painter.drawText(box, item.flags, shown);
    }
    void rect(const QRectF &mm, const QColor &fill, const QColor &edge = Qt::transparent) const
    {
        // A transparent edge, the default, means no outline at all.
        m_painter.setPen(edge == Qt::transparent ? QPen(Qt::NoPen) : QPen(edge, 0.2 * m_scale));
        m_painter.setBrush(fill);
        m_painter.drawRect(at(mm));
        m_painter.setBrush(Qt::NoBrush);
    }
    void line(const QLineF &mm, const QColor &colour, double widthMm, Qt::PenStyle style = Qt::SolidLine) const
    {
        QPen pen(colour, widthMm * m_scale, style);
        // The default square cap would lengthen a line by half its width at both ends, 0.3 mm for
        // a 0.6 mm line.
        pen.setCapStyle(Qt::FlatCap);
        m_painter.setPen(pen);
        m_painter.drawLine(at(mm));
    }
    QPainter &painter() const { return m_painter; }
    double scale() const { return m_scale; }

private:
    QPainter &m_painter;
    double m_scale;
};

// The order is the layering: band, grid and bars first, then the labels, and the axes last so that
// no bar covers them.
void drawBars(const Canvas &canvas, const BarChart &chart)
{
    if (chart.band)
        canvas.rect(*chart.band, BandColour);
    // Draws the inner divisions only: a maximum of 10 gives nine lines, at 1 to 9.
    if (chart.cells)
        for (int value = 1; value < int(chart.maximum); ++value)
            canvas.line({chart.xOf(value), chart.plot.top(), chart.xOf(value), chart.plot.bottom()}, GridColour, 0.1);
    if (!chart.title.isEmpty())
        canvas.text({QRectF(chart.frame.left(), chart.frame.top(), chart.frame.width(), 6), chart.title, font(10, true),
                     Qt::AlignLeft | Qt::AlignVCenter});
    for (const ChartBar &bar : chart.bars) {
        if (!bar.rect.isEmpty())
            canvas.rect(bar.rect, bar.colour);
    }
    for (const PageText &label : chart.axisLabels)
        canvas.text(label);
    canvas.line({chart.plot.bottomLeft(), chart.plot.bottomRight()}, AxisColour, 0.25);
    canvas.line({chart.plot.topLeft(), chart.plot.bottomLeft()}, AxisColour, 0.25);
}

// The legend is tied to the lines by position alone: mark k takes the colour and style of line k,
// so there must not be more marks than lines.
void drawLines(const Canvas &canvas, const LinesChart &chart)
{
    canvas.rect(chart.band, BandColour);
    for (int sten = 1; sten <= 10; ++sten)
        canvas.line({chart.plot.left(), chart.yOf(sten), chart.plot.right(), chart.yOf(sten)}, GridColour, 0.1);
    canvas.text({QRectF(chart.frame.left(), chart.frame.top(), chart.frame.width(), 6), chart.title, font(10, true),
                 Qt::AlignLeft | Qt::AlignVCenter});
    canvas.line({chart.plot.bottomLeft(), chart.plot.bottomRight()}, AxisColour, 0.25);
    canvas.line({chart.plot.topLeft(), chart.plot.bottomLeft()}, AxisColour, 0.25);
    canvas.painter().setRenderHint(QPainter::Antialiasing, true);
    for (const ProfileLine &line : chart.lines) {
        // A line with a single point has no segment and shows only its square, 1.6 mm wide and
        // centred on the point.
        for (qsizetype i = 1; i < line.points.size(); ++i)
            canvas.line({line.points[i - 1], line.points[i]}, line.colour, 0.6, line.style);
        for (const QPointF &point : line.points)
            canvas.rect(QRectF(point - QPointF(0.8, 0.8), QSizeF(1.6, 1.6)), line.colour);
    }
    for (const QLineF &mark : chart.legendMarks) {
        // The index comes from the mark's address. This works because the chart is const: neither
        // the loop nor data() detaches the list, so both pointers lie in one array.
        const qsizetype index = &mark - chart.legendMarks.data();
        const ProfileLine &line = chart.lines[index];
        canvas.line(mark, line.colour, 0.6, line.style);
    }
    canvas.painter().setRenderHint(QPainter::Antialiasing, false);
    for (const PageText &label : chart.labels)
        canvas.text(label);
}

} // namespace

QFont font(double points, bool bold)
{
    QFont result = PageFonts::font(QStringLiteral("Arial"));
    result.setPointSizeF(points);
    result.setBold(bold);
    return result;
}

// Texts come last and so stay on top of charts and rules; the painter gets its own state back at
// the end. Fonts are sized in points and follow the device's resolution, not this factor, so text
// fits its boxes as laid out only when the two agree.
void draw(QPainter &painter, const ViewPage &page, double dotsPerMillimetre)
{
    const Canvas canvas(painter, dotsPerMillimetre);
    painter.save();
    for (const BarChart &chart : page.bars)
        drawBars(canvas, chart);
    for (const LinesChart &chart : page.lines)
        drawLines(canvas, chart);
    for (const QLineF &rule : page.rules)
        canvas.line(rule, AxisColour, 0.15);
    for (const PageText &text : page.texts)
        canvas.text(text);
    painter.restore();
}

void draw(QPainter &painter, const ViewPage &page)
{
    // 25.4 mm to the inch: a device of 300 dots per inch gives about 11.8 dots per millimetre.
    draw(painter, page, painter.device()->logicalDpiX() / 25.4);
}

// Zero margins put the origin at the corner of the sheet, which the page coordinates count from;
// they include the margin themselves.
void setUpPage(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
}

bool print(const ViewDocument &document, QPagedPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (qsizetype index = 0; index < document.pages.size(); ++index) {
        // begin() has already opened the first page, so a new one is asked for only from the
        // second on.
        if (index > 0 && !device.newPage())
            return false;
        draw(painter, document.pages[index]);
    }
    // Ended explicitly so that a failure at the close is reported too.
    return painter.end();
}

// Writes to a temporary path first; a failed print throws before commit() is reached.
void writePdf(const ViewDocument &document, const QString &file)
{
    TargetFile target(file);
    {
        // The inner block destroys the writer, and so closes its file, before commit() takes the
        // file over.
        QPdfWriter writer(target.temporaryPath());
        PdfIdentity::mark(writer, document.title);
        setUpPage(writer);
        if (!print(document, writer))
            throw StoreError(TargetFile::cannotWrite(file, QStringLiteral("не удалось записать PDF")));
    }
    target.commit();
}

} // namespace ViewDrawing
