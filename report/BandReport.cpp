#include "BandReport.h"

#include "Guard.h"
#include "TableCursor.h"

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
    const double dotsPerMillimetre = printer.resolution() / 25.4;
    const QSizeF paper = pageSize.size(QPageSize::Millimeter);
    const double pageHeight = orientation == QPageLayout::Portrait ? paper.height() : paper.width();
    const double top = margins.top();
    const double bottom = pageHeight - margins.bottom();

    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Не удалось начать печать");
    painter.setRenderHint(QPainter::TextAntialiasing);

    double y = top;
    auto place = [&](const ReportBand &band) {
        if (y + band.size.height() > bottom && y > top) {
            printer.newPage();
            y = top;
        }
        renderBand(painter, band, y, dotsPerMillimetre);
        y += band.size.height();
    };

    if (detailBand && dataSet) {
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

void BandReport::renderBand(QPainter &painter, const ReportBand &band, double top, double dotsPerMillimetre)
{
    const auto dots = [dotsPerMillimetre](double millimetres) { return millimetres * dotsPerMillimetre; };
    const double left = margins.left();
    for (const ReportItem &item : band.items) {
        const QString text = item.kind == ReportItem::Kind::Label
            ? item.text
            : (dataSet && dataSet->isOpen() && !dataSet->eof() ? dataSet->fieldText(item.text) : QString());
        const double x = left + item.position.x();
        const double y = top + item.position.y();
        QRectF box;
        if (item.fixedSize.isEmpty()) {
            // Sized to its text: it grows to the right and wraps only at the band's edge.
            box = QRectF(dots(x), dots(y), dots(band.size.width() - item.position.x()),
                         dots(band.size.height() * 4));
        } else {
            box = QRectF(dots(x), dots(y), dots(item.fixedSize.width()), dots(item.fixedSize.height()));
        }
        painter.save();
        painter.setFont(item.font);
        painter.setPen(Qt::black);
        if (!item.fixedSize.isEmpty())
            painter.setClipRect(box);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        painter.restore();
    }
}

void BandReport::preview()
{
    if (isPreviewing())
        return;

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

    QPointer<BandReport> self(this);
    QPointer<QPrintPreviewDialog> window(dialog);
    // Maximised; the screen's whole work area also where no window manager maximises.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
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
    m_loop->quit();
    m_loop = nullptr;
    if (m_preview)
        m_preview->hide();
}
