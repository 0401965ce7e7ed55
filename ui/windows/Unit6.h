#pragma once

#include "ui/views/BandReport.h"

#include <QWidget>

class QPrinter;
class TableCursor;

// Holder of the conclusion report, never shown itself. "Заключение" in the results window runs
// showConclusion(): the result cursor is restricted to the current record, the one-page report is
// previewed, and the restriction is lifted again once the preview has been closed. The result
// cursor is handed in by the program; the page is the conclusion page (ConclusionPage).
class Form6 : public QWidget
{
    Q_OBJECT
public:
    explicit Form6(TableCursor &results, QWidget *parent = nullptr);
    void FormCreate();

    // Renders the report for the result cursor's visible records onto a printer, on A4 pages.
    void printReport(QPrinter &printer);
    // The open preview window, or null.
    QWidget *previewWindow() const { return QuickRep1->previewWindow(); }

    BandReport *QuickRep1 = nullptr;
    ReportBand QRBand1; // detail: one per record
    ReportBand QRBand2; // summary: the note on reading the numbers

public slots:
    void showConclusion();
    // The conclusion of a finished examination that is not in the result table.
    void showConclusionOf(const PendingResult &result);

private:
    void QuickRep1AfterPreview();

    TableCursor &m_results;
};
