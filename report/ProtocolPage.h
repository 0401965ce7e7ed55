#pragma once

#include "engine/ProtocolSummary.h"

#include <QLatin1String>
#include <QPageLayout>
#include <QString>
#include <QVariant>

#include <functional>

class QPagedPaintDevice;
class QPainter;

// What the printed protocol of one result shows: who, where and when, and how the examination
// was answered.
struct ProtocolRecord
{
    QString person; // surname, first name and patronymic
    QString unit;
    QString date;   // dd.MM.yyyy
    ProtocolSummary summary;

    // The result's fields read through `valueOf` (a cursor's value by field name, for example).
    static ProtocolRecord read(const std::function<QVariant(QLatin1String field)> &valueOf,
                               const CarelessnessThresholds &thresholds);
};

// The protocol on A4 portrait pages with 10 mm margins, drawn without widgets (the window's
// preview and print, and a PDF with QPdfWriter): a heading, the summary, then every answer with
// its time in five columns; 165 answers fit on the first page, more go on to the next ones.
namespace ProtocolPage {

QPageLayout pageLayout();
// Sets a PDF writer to the protocol's paper, the painter's origin at the sheet's corner.
void setUpPdfWriter(QPagedPaintDevice &writer);

int pageCount(const ProtocolRecord &record);
// Draws one page (from 0). The painter's origin must be the sheet's top left corner (a QPrinter
// with setFullPage(true), or a device set up by setUpPdfWriter).
void draw(QPainter &painter, const ProtocolRecord &record, int page);
// Every page onto the painter's device, newPage() between two.
void drawAll(QPainter &painter, QPagedPaintDevice &device, const ProtocolRecord &record);
// The protocol as a PDF file, which appears only when complete. Raises StoreError.
void writePdf(const QString &file, const ProtocolRecord &record);

} // namespace ProtocolPage
