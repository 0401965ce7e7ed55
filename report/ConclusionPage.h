#pragma once

#include "report/ReportBand.h"

#include <QLatin1String>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QVariant>

#include <functional>

class QPagedPaintDevice;
class QPainter;

// The values of one result record the conclusion prints, under the result table's field names.
// A null QVariant is a null field and prints as nothing.
struct ConclusionRecord
{
    QVariant F, I, O, CH, PRIM, DAT;
    QVariant LOG, PR, KP, MN, Leg4, Leg4Sten, Leg4Grup, PRSten, KPSten, MNSten;

    // Every field read through `valueOf` (for example a cursor's or a query's value by name).
    static ConclusionRecord read(const std::function<QVariant(QLatin1String field)> &valueOf);
    // A field's value as printed, by its name (any letter case); the date as dd.MM.yyyy.
    QString text(const QString &field) const;
    // How a value of `field` is printed: nothing for null, a date as dd.MM.yyyy, else its text.
    static QString shown(const QString &field, const QVariant &value);
};

// The one-page conclusion: the detail band for one record, then the summary band, on A4
// portrait with 10 mm margins. Used by the program's preview and print and by anything that
// prints conclusions without windows (for example many of them into one PDF with QPdfWriter).
namespace ConclusionPage {

// A4 portrait, margins of 10 mm on every side.
QPageLayout pageLayout();
// The bands as designed: the detail band (one record) and the summary band (the note).
ReportBand detailBand();
ReportBand summaryBand();

// Sets a PDF writer to the conclusion's paper with the painter's origin at the sheet's corner,
// as drawConclusionPage expects.
void setUpPdfWriter(QPagedPaintDevice &writer);

// Draws the whole page for `record`. The painter's origin must be the sheet's top left corner
// (a QPrinter with setFullPage(true), or a device set up by setUpPdfWriter); millimetres are
// reckoned from the device's resolution. Call newPage() on the device between two pages.
void draw(QPainter &painter, const ConclusionRecord &record);

} // namespace ConclusionPage

// The same as ConclusionPage::draw.
inline void drawConclusionPage(QPainter &painter, const ConclusionRecord &record)
{
    ConclusionPage::draw(painter, record);
}
