/*
 * Lays out a test protocol on A4 pages and draws it on a painter or into a PDF file.
 * ProtocolRecord::read turns stored fields into ready texts and a summary, and the drawing code
 * works from that record alone. Page count, table rows and item ranges all come from the same few
 * constants, so consecutive pages neither skip nor repeat an item. Positions are in millimetres
 * from the sheet's corner, and PageDots scales them to the device, so the painter's origin has to
 * be at that corner.
 */
#include "report/ProtocolPage.h"

#include "report/ConclusionPage.h"
#include "report/PageFonts.h"
#include "report/PdfIdentity.h"
#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/transfer/TargetFile.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

constexpr double Margin = 10.0;       // mm on every side
constexpr double PageWidth = 210.0;
constexpr double PageHeight = 297.0;
constexpr int TableColumns = 5;
// (210 - 20) / 5 = 38 mm for each column.
constexpr double ColumnWidth = (PageWidth - 2 * Margin) / TableColumns;
constexpr double RowHeight = 4.6;      // mm, for 9-point text
constexpr double HeaderGap = 3.0;      // mm between the summary and the table
// The room the first page's heading and summary take at most (a heading line, a person line and
// up to ten summary lines); the table starts below it.
constexpr double FirstPageTop = 92.0;
constexpr double NextPageTop = Margin + 12.0;

QFont font(int points, bool bold = false)
{
    QFont f = PageFonts::font(QStringLiteral("Arial"));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

int rowsPerColumn(double top)
{
    // One RowHeight is set aside for the column headings. The first page gets (297 - 10 - 92 -
    // 4.6) / 4.6, cut to 41 rows; later pages, starting at 22 mm, get 56.
    return static_cast<int>((PageHeight - Margin - top - RowHeight) / RowHeight);
}

int itemsOnPage(int page)
{
    // That makes 205 items on the first page and 280 on each later one.
    return TableColumns * rowsPerColumn(page == 0 ? FirstPageTop : NextPageTop);
}

int firstItemOf(int page)
{
    // Page 1 starts at item 205 and page 2 at 485. Page 1 stands for all later pages, which are
    // equally large.
    return page == 0 ? 0 : itemsOnPage(0) + (page - 1) * itemsOnPage(1);
}

// Millimetres on the page to the device's dots.
class PageDots
{
public:
    // The horizontal resolution serves both axes, so the device is taken to have square dots. At
    // 300 dpi a millimetre is about 11.8 dots.
    explicit PageDots(const QPainter &painter)
        : m_perMillimetre(painter.device()->logicalDpiX() / 25.4)
    {
    }

    QRectF rect(double left, double top, double width, double height) const
    {
        return {left * m_perMillimetre, top * m_perMillimetre, width * m_perMillimetre, height * m_perMillimetre};
    }
    double millimetres(double dots) const { return dots / m_perMillimetre; }

private:
    double m_perMillimetre;
};

// Writes `text` from `top` across the printable width; returns the next line's top.
double writeLine(QPainter &painter, const PageDots &dots, double top, const QString &text, const QFont &font)
{
    // The font must be set before measuring, because boundingRect uses the painter's current one.
    // Measuring and drawing share the same flags, so the returned top fits the wrapped text.
    painter.setFont(font);
    const QRectF room = dots.rect(Margin, top, PageWidth - 2 * Margin, PageHeight - Margin - top);
    const QRectF used = painter.boundingRect(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.drawText(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return top + dots.millimetres(used.height()) + 0.8;
}

void drawHeading(QPainter &painter, const PageDots &dots, const ProtocolRecord &record, int page)
{
    // Later pages carry this one line only, as their table already starts at NextPageTop.
    if (page > 0) {
        writeLine(painter, dots, Margin, QStringLiteral("Протокол обследования: %1 (продолжение)").arg(record.person),
                  font(10, true));
        return;
    }
    double top = writeLine(painter, dots, Margin, QStringLiteral("ПРОТОКОЛ ОБСЛЕДОВАНИЯ"), font(14, true));
    top = writeLine(painter, dots, top + 1.0,
                    QStringLiteral("%1,  В/Ч № %2,  дата обследования %3").arg(record.person, record.unit, record.date),
                    font(11));
    top += 1.5;
    for (const QString &line : record.summary.lines()) {
        // Lines that carry a warning, recognised by their Russian wording, are set in bold; a
        // change to that wording in the summary has to be repeated here.
        const bool mark = line.startsWith(QStringLiteral("Внимание")) || line.contains(QStringLiteral("не объективным"));
        top = writeLine(painter, dots, top, line, font(10, mark));
    }
}

void drawCell(QPainter &painter, const PageDots &dots, double left, double top, double width, const QString &text,
              Qt::Alignment alignment)
{
    painter.drawText(dots.rect(left, top, width, RowHeight), alignment | Qt::AlignVCenter, text);
}

void drawTable(QPainter &painter, const PageDots &dots, const ProtocolRecord &record, int page)
{
    // The headings sit HeaderGap above the nominal top, at 89 mm on the first page. The next line
    // adds the gap back, so `rows` agrees with what itemsOnPage counted.
    const double top = (page == 0 ? FirstPageTop : NextPageTop) - HeaderGap;
    const int rows = rowsPerColumn(top + HeaderGap);
    const auto &items = record.summary.items();
    const int first = firstItemOf(page);
    const int last = std::min<int>(static_cast<int>(items.size()), first + itemsOnPage(page));
    // Rounds up: 50 items in 41 rows give (50 + 40) / 41 = 2 columns, so unused columns get no
    // headings.
    const int columnsUsed = std::min(TableColumns, (last - first + rows - 1) / rows);
    // Number, answer and time in each of the five columns.
    const double numberWidth = 9.0, answerWidth = 11.0, timeWidth = ColumnWidth - numberWidth - answerWidth - 2.0;
    painter.setFont(font(9, true));
    for (int column = 0; column < columnsUsed; ++column) {
        const double left = Margin + column * ColumnWidth;
        drawCell(painter, dots, left, top, numberWidth, QStringLiteral("№"), Qt::AlignRight);
        drawCell(painter, dots, left + numberWidth + 2.0, top, answerWidth, QStringLiteral("Ответ"), Qt::AlignLeft);
        drawCell(painter, dots, left + numberWidth + answerWidth, top, timeWidth, QStringLiteral("Время, с"), Qt::AlignRight);
    }
    // Width 0 is a cosmetic pen: the rule is one dot thick at any resolution.
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(dots.rect(Margin, top + RowHeight, 0, 0).topLeft(),
                     dots.rect(Margin + columnsUsed * ColumnWidth - 2.0, top + RowHeight, 0, 0).topLeft());
    painter.setFont(font(9));
    for (int index = first; index < last; ++index) {
        // Items run down a column before moving right: with 41 rows, slot 41 is the top of the
        // second column. The added 1 in y steps over the headings.
        const int slot = index - first;
        const double left = Margin + (slot / rows) * ColumnWidth;
        const double y = top + RowHeight * (1 + slot % rows);
        const ProtocolItem &item = items[static_cast<std::size_t>(index)];
        drawCell(painter, dots, left, y, numberWidth, QString::number(item.question), Qt::AlignRight);
        drawCell(painter, dots, left + numberWidth + 2.0, y, answerWidth, ProtocolText::answer(item.answer), Qt::AlignLeft);
        // Only the time of a fast answer is bold, so the plain font has to return before the next
        // row is drawn.
        const bool fast = record.summary.isFast(item);
        if (fast)
            painter.setFont(font(9, true));
        drawCell(painter, dots, left + numberWidth + answerWidth, y, timeWidth,
                 item.milliseconds ? ProtocolText::seconds(*item.milliseconds) : QStringLiteral("—"), Qt::AlignRight);
        if (fast)
            painter.setFont(font(9));
    }
}

} // namespace

ProtocolRecord ProtocolRecord::read(const std::function<QVariant(QLatin1String field)> &valueOf,
                                    const CarelessnessThresholds &thresholds)
{
    namespace R = ResultField;
    ProtocolRecord record;
    QStringList name;
    // Blank parts are left out, so a missing one leaves no double space in the name.
    for (const QLatin1String field : {R::F, R::I, R::O})
        if (const QString part = valueOf(field).toString().trimmed(); !part.isEmpty())
            name << part;
    record.person = name.join(QLatin1Char(' '));
    record.unit = valueOf(R::CH).toString();
    record.date = ConclusionRecord::shown(R::DAT, valueOf(R::DAT));
    record.summary = ProtocolSummary::make(StoredProtocol::read(valueOf), thresholds);
    return record;
}

namespace ProtocolPage {

QPageLayout pageLayout()
{
    return ConclusionPage::pageLayout();
}

void setUpPdfWriter(QPagedPaintDevice &writer)
{
    ConclusionPage::setUpPdfWriter(writer);
}

int pageCount(const ProtocolRecord &record)
{
    const int items = static_cast<int>(record.summary.items().size());
    // Starting at 1 gives a record without items a page for its heading. 205 items still fit on
    // one page; the 206th opens a second.
    int pages = 1;
    while (firstItemOf(pages) < items)
        ++pages;
    return pages;
}

void draw(QPainter &painter, const ProtocolRecord &record, int page)
{
    const PageDots dots(painter);
    // save and restore keep the font, pen and hint set while drawing from leaking into the
    // caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    drawHeading(painter, dots, record, page);
    drawTable(painter, dots, record, page);
    painter.restore();
}

void drawAll(QPainter &painter, QPagedPaintDevice &device, const ProtocolRecord &record)
{
    const int pages = pageCount(record);
    for (int page = 0; page < pages; ++page) {
        // The device already stands on its first page, so a new one is asked for only between
        // pages; one after the last would leave a blank sheet.
        if (page > 0)
            device.newPage();
        draw(painter, record, page);
    }
}

void writePdf(const QString &file, const ProtocolRecord &record)
{
    TargetFile target(file);
    {
        // The inner block makes the painter and then the writer go away before commit, so the
        // temporary file is finished and closed by then.
        QPdfWriter writer(target.temporaryPath());
        PdfIdentity::mark(writer, PdfIdentity::title(QStringLiteral("Протокол обследования"), record.person));
        setUpPdfWriter(writer);
        QPainter painter;
        if (!painter.begin(&writer))
            throw StoreError(TargetFile::cannotWrite(file, QStringLiteral("не удалось начать PDF")));
        drawAll(painter, writer, record);
        // end() is checked because output can still fail while the PDF is being completed; the
        // exception then skips commit.
        if (!painter.end())
            throw StoreError(TargetFile::cannotWrite(file, QStringLiteral("не удалось завершить PDF")));
    }
    // Reached only when every page was drawn and the PDF was completed.
    target.commit();
}

} // namespace ProtocolPage
