/*
 * Lays bands onto printer pages and shows them in a preview window. preview() sets up the printer,
 * and its dialog calls render() whenever it needs the pages; render() draws the single `record` or
 * walks the data set, with field texts from currentFieldText(). A nested event loop keeps
 * preview() waiting, and m_loop also marks that a preview is open.
 */
#include "ui/views/BandReport.h"

#include "report/ConclusionPage.h"
#include "store/cursor/TableCursor.h"
#include "ui/look/Guard.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

#include <memory>

BandReport::BandReport(QObject *parent)
    : QObject(parent)
{
}

BandReport::~BandReport()
{
    // A preview still waiting must not outlive the report.
    closePreview();
}

void BandReport::setUpPrinter(QPrinter &printer) const
{
    printer.setPageLayout(QPageLayout(pageSize, orientation, margins, QPageLayout::Millimeter));
    // Items are placed from the paper's own corner, so a printer's larger unprintable border
    // cannot shift them.
    printer.setFullPage(true);
    printer.setCopyCount(1);
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setPaperSource(QPrinter::Auto);
}

void BandReport::render(QPrinter &printer)
{
    // Bands are measured in millimetres; at 1200 dots per inch one millimetre is about 47.2 dots.
    const double dotsPerMillimetre = printer.resolution() / 25.4;
    const QSizeF paper = pageSize.size(QPageSize::Millimeter);
    // Landscape swaps the paper's sides: A4 is 297 mm high upright and 210 mm lying, so 10 mm
    // margins put `bottom` at 287 or 200.
    const double pageHeight = orientation == QPageLayout::Portrait ? paper.height() : paper.width();
    const double top = margins.top();
    const double bottom = pageHeight - margins.bottom();

    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Не удалось начать печать");
    painter.setRenderHint(QPainter::TextAntialiasing);

    double y = top;
    auto place = [&](const ReportBand &band) {
        // With `bottom` at 287 and `top` at 10, two bands of 100 mm end at 210 and a third starts
        // a new page. The `y > top` test keeps a band taller than the page from leaving an empty
        // page before it.
        if (y + band.size.height() > bottom && y > top) {
            printer.newPage();
            y = top;
        }
        ReportDrawing::drawBand(painter, band, {margins.left(), y}, dotsPerMillimetre,
                                [this](const QString &field) { return currentFieldText(field); });
        y += band.size.height();
    };

    if (detailBand && record) {
        place(*detailBand);
    } else if (detailBand && dataSet) {
        // The walk moves a cursor that others may share, so its row is noted and restored
        // afterwards; -1 means there is none to restore.
        const int current = dataSet->isOpen() ? dataSet->currentRow() : -1;
        dataSet->first();
        while (!dataSet->eof()) {
            place(*detailBand);
            dataSet->next();
        }
        if (current >= 0)
            dataSet->moveTo(current);
    }
    if (summaryBand)
        place(*summaryBand);
    painter.end();
}

QString BandReport::currentFieldText(const QString &field) const
{
    // A set `record` takes precedence over the data set, and a name it lacks gives empty text.
    if (record) {
        for (const auto &[name, value] : record->fields)
            if (name.compare(field, Qt::CaseInsensitive) == 0)
                return ConclusionRecord::shown(field, value);
        return QString();
    }
    if (!dataSet || !dataSet->isOpen() || dataSet->eof())
        return QString();
    return ConclusionRecord::shown(field, dataSet->fieldValue(field));
}

void BandReport::preview()
{
    if (isPreviewing())
        return;

    // The dialog only borrows this printer, so the dialog has to be deleted before it.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    setUpPrinter(*printer);
    auto *dialog = new QPrintPreviewDialog(printer.get());
    dialog->setWindowTitle(QStringLiteral("Предварительный просмотр"));
    dialog->setWindowModality(Qt::NonModal);
    connect(dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *target) { Guard::guarded([&] { render(*target); }); });

    QEventLoop loop;
    connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    m_loop = &loop;
    m_preview = dialog;

    // Code run by the loop may destroy the report or the dialog; these pointers then turn null,
    // and members are used after the loop only once `self` is tested.
    QPointer<BandReport> self(this);
    QPointer<QPrintPreviewDialog> window(dialog);
    // Maximised; the screen's whole work area also where no window manager maximises.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    // If closePreview() already ran during the showing, entering the loop would wait for a quit
    // that has passed.
    if (m_loop)
        loop.exec();

    delete window.data();
    printer.reset();
    if (!self)
        return;
    m_loop = nullptr;
    emit afterPreview();
}

QWidget *BandReport::previewWindow() const
{
    return m_preview.data();
}

void BandReport::closePreview()
{
    if (!m_loop)
        return;
    // Clearing m_loop makes a second call do nothing; the dialog is only hidden here, and
    // preview() deletes it once its loop returns.
    m_loop->quit();
    m_loop = nullptr;
    if (m_preview)
        m_preview->hide();
}
