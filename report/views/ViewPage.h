#pragma once

#include <QColor>
#include <QDate>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

class QPagedPaintDevice;
class QPainter;

// The pages of the profile and summary views as models: every text, rule and chart with its place
// in millimetres from the sheet's top left corner (A4 portrait). One model serves the window
// (which paints it on screen), the printer and the PDF, and tests read back where a bar stands.

// A text in its box: drawn with the flags, cut with an ellipsis where one line does not fit.
struct PageText
{
    QRectF box;
    QString text;
    QFont font;
    int flags = 0; // Qt::AlignmentFlag | Qt::TextFlag
    QColor colour = Qt::black;
};

// One bar of a chart laid out left to right: its label, its value and the text beside it.
struct ChartBar
{
    QString label;
    double value = 0;
    QString text;
    QRectF rect; // the bar itself; empty for a value of 0
    QColor colour;
};

// Horizontal bars over a value axis, one row per bar, the label at the left of its row. An axis
// of cells (a sten scale) gives each whole value a cell: value k ends at the right edge of cell k.
struct BarChart
{
    QString title;
    QRectF frame;  // the whole chart with its title and labels
    QRectF plot;   // where the bars are
    double maximum = 10;
    bool cells = false;          // the axis counts cells 1..maximum, labelled in their middles
    std::optional<QRectF> band;  // the shaded range, if any
    QList<ChartBar> bars;
    QList<PageText> axisLabels;

    double xOf(double value) const { return plot.left() + plot.width() * value / maximum; }
};

// Profiles of several examinations over the same four scales, one line each, on the sten scale.
struct ProfileLine
{
    QDate date;
    QList<QPointF> points; // one per scale
    QColor colour;
    Qt::PenStyle style = Qt::SolidLine;
};

struct LinesChart
{
    QString title;
    QRectF frame;
    QRectF plot;
    QRectF band; // the average band of stens (ProfilePage::BandLow to BandHigh)
    QList<ProfileLine> lines;
    QList<PageText> labels; // axis labels and the legend's texts
    QList<QLineF> legendMarks; // beside each legend text, in its line's colour and style

    double yOf(double sten) const { return plot.bottom() - plot.height() * (sten - 0.5) / 10.0; }
    double xOf(int scale) const { return plot.left() + plot.width() * (scale + 0.5) / 4.0; }
};

struct ViewPage
{
    QList<PageText> texts;
    QList<QLineF> rules; // thin table lines
    QList<BarChart> bars;
    QList<LinesChart> lines;
};

// A document of one or more A4 pages.
struct ViewDocument
{
    QString title; // the window's and the PDF's title
    QList<ViewPage> pages;
};

namespace ViewDrawing {

inline constexpr double PageWidth = 210.0;
inline constexpr double PageHeight = 297.0;
inline constexpr double Margin = 10.0;
inline constexpr double ContentWidth = PageWidth - 2 * Margin;
// The colour of a scale's bar on every page.
inline const QColor BarColour{0x3A, 0x6E, 0xA5};

QFont font(double points, bool bold = false);

// Draws one page; the painter's origin is the sheet's top left corner and millimetres are
// reckoned from its device's resolution.
void draw(QPainter &painter, const ViewPage &page);
// Draws the page scaled by `dotsPerMillimetre` instead (a window's zoom).
void draw(QPainter &painter, const ViewPage &page, double dotsPerMillimetre);

// Writes the document into a PDF file, one A4 page each, text as text. The file appears only
// when complete; raises StoreError with a one-line Russian text when it cannot be written.
void writePdf(const ViewDocument &document, const QString &file);
// Sets a PDF writer or printer page to A4 portrait with no margins: the origin at the corner.
void setUpPage(QPagedPaintDevice &device);
// Draws every page on a device set up by setUpPage (a PDF writer, or a printer with full page).
bool print(const ViewDocument &document, QPagedPaintDevice &device);

} // namespace ViewDrawing
