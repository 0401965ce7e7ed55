// One conclusion written to PDF through the report's own rendering; against an empty A4 page
// written to PDF.
#include "Samples.h"

#include "DataFolder.h"
#include "Unit6.h"
#include "WindowSet.h"
#include "Windows.h"

#include <QDir>
#include <QPainter>
#include <QPageSize>
#include <QPrinter>

namespace {

void toPdf(QPrinter &printer, const QString &file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

} // namespace

void runConclusionPdfCase(const CaseSetting &setting, const SampleLog &log)
{
    // The small folder holds one result: the result cursor shows just that record.
    DataFolder::overrideForTesting(setting.smallFolder);
    WindowSet::create();
    const QString conclusionFile = QDir(setting.scratch).filePath(QStringLiteral("conclusion.pdf"));
    const QString emptyFile = QDir(setting.scratch).filePath(QStringLiteral("empty.pdf"));
    for (int round = 0; round < setting.rounds; ++round) {
        log.ours("conclusion.pdf", elapsedMs([&] {
            QPrinter printer(QPrinter::HighResolution);
            toPdf(printer, conclusionFile);
            windows().form6->printReport(printer);
        }));
        log.floor("conclusion.pdf", elapsedMs([&] {
            QPrinter printer(QPrinter::HighResolution);
            toPdf(printer, emptyFile);
            QPainter painter(&printer);
            painter.end();
        }));
    }
    WindowSet::destroy();
    DataFolder::overrideForTesting(QString());
}
