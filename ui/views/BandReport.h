#pragma once

#include "report/ReportBand.h"
#include "store/keeping/PendingResult.h"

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

#include <optional>

class QEventLoop;
class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;
class TableCursor;

// A banded report over a table cursor: the detail band once for every visible record, from the
// first, then the summary band; a band that does not fit on the page goes to the next one.
// The bands are drawn as the conclusion page draws them (ReportDrawing).
// The report is printed even when the data set has no records.
class BandReport : public QObject
{
    Q_OBJECT
public:
    explicit BandReport(QObject *parent = nullptr);
    ~BandReport() override;

    TableCursor *dataSet = nullptr;
    // When set, the one record drawn in place of the data set's (a result not in any table).
    std::optional<PendingResult> record;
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

    // A field of the current record as the conclusion prints it; nothing without a record.
    QString currentFieldText(const QString &field) const;

public slots:
    void closePreview();

signals:
    void afterPreview();

private:
    QEventLoop *m_loop = nullptr;
    QPointer<QPrintPreviewDialog> m_preview;
};
