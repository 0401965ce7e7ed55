/*
 * Lays the seats of a group session out as a table of texts and rules placed in millimetres;
 * nothing is painted here. The document is built in one pass over the rows with a running height
 * y: each seat becomes a line of cells, and a row that would cross the bottom margin opens a new
 * page with its own captions. Captions and cells share the column edges, so both lists must keep
 * the same six columns in the same order.
 */
#include "report/views/SessionPage.h"

namespace SessionPage {
namespace {

using ViewDrawing::ContentWidth;
using ViewDrawing::font;
using ViewDrawing::Margin;

constexpr double Bottom = ViewDrawing::PageHeight - Margin;
constexpr double Row = 5.5;
// The left edges of the columns and the right edge of the last one, in millimetres.
constexpr double Columns[] = {Margin, Margin + 17, Margin + 74, Margin + 89, Margin + 110, Margin + 156, Margin + ContentWidth};
const QColor MarkColour(0xB0, 0x10, 0x10);

PageText text(const QRectF &box, const QString &line, const QFont &font, const QColor &colour = Qt::black)
{
    return {box, line, font, Qt::AlignLeft | Qt::AlignVCenter, colour};
}

// An invalid moment gives an empty cell.
QString timeOf(const QDateTime &moment)
{
    return moment.isValid() ? moment.toString(QStringLiteral("HH:mm")) : QString();
}

} // namespace

QStringList headings()
{
    return {QStringLiteral("Место"),     QStringLiteral("Обследуемый"), QStringLiteral("Начало"),
            QStringLiteral("Посл. ответ"), QStringLiteral("Состояние"),   QStringLiteral("Отметки")};
}

// Person and unit go into one arg() call, which fills both places in a single pass, so a percent
// sign in a name is not taken for a place marker.
QStringList cells(const SeatRow &row, const SeatMarks &marks, qint64 agedMs)
{
    return {row.seat,
            row.unit.isEmpty() ? row.person() : QStringLiteral("%1, %2").arg(row.person(), row.unit),
            timeOf(row.startedAt),
            timeOf(row.lastAnswerAt),
            SessionRows::stateText(row),
            SessionRows::marksText(row, marks, agedMs)};
}

ViewDocument document(const QList<SeatRow> &rows, const QDateTime &readAt, qint64 agedMs,
                      const SessionSettings &settings, const CarelessnessThresholds &thresholds)
{
    ViewDocument document{QStringLiteral("Ход обследования"), {ViewPage()}};
    double y = 12;
    document.pages.last().texts << text({Margin, y, ContentWidth, 8}, QStringLiteral("ХОД ГРУППОВОГО ОБСЛЕДОВАНИЯ"), font(14, true));
    y += 9;
    document.pages.last().texts << text({Margin, y, ContentWidth, 6},
                                        QStringLiteral("По состоянию на %1; мест: %2")
                                            .arg(readAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")))
                                            .arg(rows.size()),
                                        font(10));
    y += 9;
    // Writes to whichever page is last and leaves y at the first row below the captions: 12 + 9 +
    // 9 + 5.5 = 35.5 mm on the first page, 12 + 5.5 = 17.5 mm on later ones.
    const auto captions = [&] {
        ViewPage &page = document.pages.last();
        const QStringList names = headings();
        for (int column = 0; column < names.size(); ++column)
            page.texts << text({Columns[column] + 0.5, y, Columns[column + 1] - Columns[column] - 1.5, Row}, names[column],
                               font(9, true));
        y += Row;
        page.rules << QLineF(Margin, y, Margin + ContentWidth, y);
    };
    captions();
    for (const SeatRow &row : rows) {
        // The page is added and y reset before captions() runs, because it reads both.
        if (y + Row > Bottom) {
            document.pages << ViewPage();
            y = 12;
            captions();
        }
        // Looked up again for each row, since appending a page can move the pages in memory.
        ViewPage &page = document.pages.last();
        const SeatMarks marks = SeatMarks::of(row, agedMs, settings, thresholds);
        const QStringList line = cells(row, marks, agedMs);
        for (int column = 0; column < line.size(); ++column) {
            // Only the last cell, the marks, turns red, and one of the four flags is enough.
            const bool marked = column == line.size() - 1 && (marks.silent || marks.idle || marks.fast || marks.longRun);
            page.texts << text({Columns[column] + 0.5, y, Columns[column + 1] - Columns[column] - 1.5, Row}, line[column],
                               font(9), marked ? MarkColour : QColor(Qt::black));
        }
        y += Row;
        page.rules << QLineF(Margin, y, Margin + ContentWidth, y);
    }
    return document;
}

} // namespace SessionPage
