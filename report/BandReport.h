#pragma once

#include <QFont>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QVector>

class QEventLoop;
class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;
class TableCursor;

// One printed item of a band: a fixed label, or the value of a field of the data set's current
// record printed as text. Measurements are millimetres inside the band.
struct ReportItem
{
    enum class Kind { Label, Field };

    Kind kind = Kind::Label;
    QString text;     // the label's text, or the field's name
    QPointF position; // left and top edge
    QFont font;
    QSizeF fixedSize; // empty: the item sizes itself to its text, wrapping at the band's edge
};

// A horizontal strip of the page. Its items are left-aligned, unframed, on white.
struct ReportBand
{
    QSizeF size; // millimetres
    QVector<ReportItem> items;
};

// A banded report over a table cursor: the detail band once for every visible record, from the
// first, then the summary band; a band that does not fit on the page goes to the next one.
// The report is printed even when the data set has no records.
class BandReport : public QObject
{
    Q_OBJECT
public:
    explicit BandReport(QObject *parent = nullptr);
    ~BandReport() override;

    TableCursor *dataSet = nullptr;
    ReportBand *detailBand = nullptr;
    ReportBand *summaryBand = nullptr;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10.0, 10.0, 10.0, 10.0}; // millimetres

    // The report's page on the printer: paper, orientation, margins, one copy, single-sided,
    // paper bin chosen by the printer.
    void setUpPrinter(QPrinter &printer) const;
    // Renders every page onto a printer already set up.
    void render(QPrinter &printer);

    // Opens the print preview in a window of its own, maximised and not modal, and returns when
    // that window has been closed or closePreview() was called (the program is ending).
    // afterPreview() follows, unless the report itself was destroyed meanwhile.
    void preview();
    bool isPreviewing() const { return m_loop != nullptr; }
    QWidget *previewWindow() const;

public slots:
    void closePreview();

signals:
    void afterPreview();

private:
    void renderBand(QPainter &painter, const ReportBand &band, double top, double dotsPerMillimetre);

    QEventLoop *m_loop = nullptr;
    QPointer<QPrintPreviewDialog> m_preview;
};
