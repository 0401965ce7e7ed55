#include "report/views/ProfilePage.h"

#include "engine/AdaptationGroup.h"
#include "report/views/ScaleNames.h"

#include <algorithm>

namespace ProfilePage {
namespace {

using ViewDrawing::font;
using ViewDrawing::BarColour;
using ViewDrawing::ContentWidth;
using ViewDrawing::Margin;

constexpr double Right = ViewDrawing::PageWidth - Margin;
const QColor WarningColour(0xB0, 0x10, 0x10);
const QColor NoteColour(0x44, 0x44, 0x44);

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—");
}

PageText text(const QRectF &box, const QString &line, const QFont &font, int flags = Qt::AlignLeft | Qt::AlignVCenter,
              const QColor &colour = Qt::black)
{
    return {box, line, font, flags, colour};
}

QString stenText(int sten)
{
    return sten >= 1 && sten <= 10 ? QString::number(sten) : QStringLiteral("—");
}

// At most `limit` examinations of the history, the shown one among them: the latest, or those
// from the shown one on when it is older.
QList<ResultCard> around(const QList<ResultCard> &history, const ResultCard &card, qsizetype limit)
{
    qsizetype first = std::max<qsizetype>(0, history.size() - limit);
    for (qsizetype index = 0; index < first; ++index)
        if (history[index].number == card.number)
            first = index;
    return history.mid(first, limit);
}

void addHistoryTable(ViewPage &page, const ResultCard &card, const QList<ResultCard> &history, double top)
{
    const QList<ResultCard> rows = around(history, card, HistoryRows);
    QString heading = QStringLiteral("Обследования этого лица: %1").arg(history.size());
    if (rows.size() < history.size())
        heading += QStringLiteral(" (показаны %1: с %2 по %3)")
                       .arg(rows.size())
                       .arg(dateText(rows.first().date), dateText(rows.last().date));
    page.texts << text({Margin, top, ContentWidth, 6}, heading, font(10, true));
    const double columns[] = {Margin, Margin + 35, Margin + 70, Margin + 135, Margin + 170};
    const QString captions[] = {QStringLiteral("Дата"), QStringLiteral("Общий стен"), AdaptationGroup::name(),
                                QStringLiteral("Уровень лжи")};
    constexpr double Row = 5.5;
    double y = top + 7;
    for (int column = 0; column < 4; ++column)
        page.texts << text({columns[column] + 1, y, columns[column + 1] - columns[column] - 2, Row}, captions[column],
                           font(9, true));
    y += Row;
    page.rules << QLineF(Margin, y, columns[4], y);
    for (const ResultCard &row : rows) {
        const bool current = row.number == card.number;
        const QString cells[] = {dateText(row.date), stenText(row.overall),
                                 AdaptationGroup::cell(row.group),
                                 QString::number(row.lie)};
        for (int column = 0; column < 4; ++column) {
            const QColor colour = column == 3 && lieMarked(row) ? WarningColour : QColor(Qt::black);
            page.texts << text({columns[column] + 1, y, columns[column + 1] - columns[column] - 2, Row}, cells[column],
                               font(9, current), Qt::AlignLeft | Qt::AlignVCenter, colour);
        }
        y += Row;
        page.rules << QLineF(Margin, y, columns[4], y);
    }
}

} // namespace

bool lieMarked(const ResultCard &card)
{
    return card.lie > ResultViews::TrustedLieLimit;
}

QString titleLine(const ResultCard &card)
{
    const QString name = card.fullName().isEmpty() ? QStringLiteral("(без фамилии)") : card.fullName();
    return QStringLiteral("%1, В/Ч № %2, дата обследования %3")
        .arg(name, card.unit.isEmpty() ? QStringLiteral("—") : card.unit, dateText(card.date));
}

BarChart profileChart(const ResultCard &card, const QRectF &frame)
{
    constexpr double LabelWidth = 70;
    constexpr double ValueWidth = 14;
    constexpr double Row = 11;
    BarChart chart;
    chart.title = QStringLiteral("Профиль: стены от 1 до 10");
    chart.frame = frame;
    chart.cells = true;
    chart.maximum = 10;
    chart.plot = QRectF(frame.left() + LabelWidth + 2, frame.top() + 8,
                        frame.width() - LabelWidth - 2 - ValueWidth, 4 * Row);
    chart.band = QRectF(QPointF(chart.xOf(BandLow - 1), chart.plot.top()), QPointF(chart.xOf(BandHigh), chart.plot.bottom()));
    const std::array<int, 4> stens = card.stens();
    for (int scale = 0; scale < 4; ++scale) {
        const double rowTop = chart.plot.top() + scale * Row;
        ChartBar bar;
        bar.label = ScaleNames::Full[std::size_t(scale)];
        bar.value = std::clamp(stens[std::size_t(scale)], 0, 10);
        bar.text = stenText(stens[std::size_t(scale)]);
        bar.colour = BarColour;
        if (bar.value > 0)
            bar.rect = QRectF(QPointF(chart.plot.left(), rowTop + 2.5), QPointF(chart.xOf(bar.value), rowTop + Row - 2.5));
        chart.bars << bar;
        chart.axisLabels << text({frame.left(), rowTop, LabelWidth, Row}, bar.label, font(9),
                                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
        chart.axisLabels << text({chart.plot.right() + 2, rowTop, ValueWidth - 2, Row}, bar.text, font(11, true));
    }
    for (int sten = 1; sten <= 10; ++sten)
        chart.axisLabels << text({chart.xOf(sten - 1), chart.plot.bottom() + 0.5, chart.xOf(sten) - chart.xOf(sten - 1), 5},
                                 QString::number(sten), font(8), Qt::AlignCenter);
    return chart;
}

LinesChart historyChart(const QList<ResultCard> &history, const QRectF &frame)
{
    static const QColor Colours[] = {QColor(0x99, 0x99, 0x99), QColor(0x2E, 0x8B, 0x57), QColor(0xD2, 0x69, 0x1E),
                                     QColor(0x6A, 0x5A, 0xCD), QColor(0x8B, 0x45, 0x13), QColor(0x3A, 0x6E, 0xA5)};
    static const Qt::PenStyle Styles[] = {Qt::DotLine, Qt::DashLine, Qt::DashDotLine, Qt::DashLine, Qt::DotLine,
                                          Qt::SolidLine};
    constexpr double AxisWidth = 12;
    constexpr double LegendWidth = 44;
    LinesChart chart;
    chart.title = QStringLiteral("История: профили обследований по датам");
    chart.frame = frame;
    chart.plot = QRectF(frame.left() + AxisWidth, frame.top() + 8, frame.width() - AxisWidth - LegendWidth, 62);
    chart.band = QRectF(QPointF(chart.plot.left(), chart.yOf(BandHigh + 0.5)), QPointF(chart.plot.right(), chart.yOf(BandLow - 0.5)));
    for (int sten = 1; sten <= 10; ++sten)
        chart.labels << text({frame.left(), chart.yOf(sten) - 2.5, AxisWidth - 2, 5}, QString::number(sten), font(8),
                             Qt::AlignRight | Qt::AlignVCenter);
    const double column = chart.plot.width() / 4;
    for (int scale = 0; scale < 4; ++scale)
        chart.labels << text({chart.plot.left() + scale * column + 1, chart.plot.bottom() + 1, column - 2, 9},
                             ScaleNames::Full[std::size_t(scale)], font(7.5), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
    const qsizetype first = std::max<qsizetype>(0, history.size() - HistoryLines);
    const int count = int(history.size() - first);
    for (qsizetype index = first; index < history.size(); ++index) {
        const ResultCard &card = history[index];
        // The newest line is solid and blue; older ones take the other styles.
        const int style = HistoryLines - count + int(index - first);
        ProfileLine line{card.date, {}, Colours[style], Styles[style]};
        const std::array<int, 4> stens = card.stens();
        for (int scale = 0; scale < 4; ++scale)
            if (stens[std::size_t(scale)] >= 1)
                line.points << QPointF(chart.xOf(scale), chart.yOf(stens[std::size_t(scale)]));
        const double y = chart.plot.top() + 3 + (index - first) * 6.5;
        const double legendLeft = chart.plot.right() + 4;
        chart.legendMarks << QLineF(legendLeft, y, legendLeft + 9, y);
        chart.labels << text({legendLeft + 11, y - 2.5, LegendWidth - 15, 5}, dateText(card.date), font(8));
        chart.lines << line;
    }
    return chart;
}

ViewPage page(const ResultCard &card, const QList<ResultCard> &history)
{
    ViewPage page;
    page.texts << text({Margin, 12, ContentWidth, 8}, QStringLiteral("ПРОФИЛЬ РЕЗУЛЬТАТА ОБСЛЕДОВАНИЯ"), font(14, true));
    page.texts << text({Margin, 21, ContentWidth, 7}, titleLine(card), font(11));
    page.bars << profileChart(card, {Margin, 31, ContentWidth, 60});
    page.texts << text({Margin, 94, ContentWidth, 7}, AdaptationGroup::name() + QStringLiteral(": ") + ScaleNames::group(card.group),
                       font(11, true));
    if (lieMarked(card))
        page.texts << text({Margin, 102, ContentWidth, 7},
                           QStringLiteral("Уровень лжи: %1 (максимум %2) — свыше %3: результат считать не объективным")
                               .arg(card.lie)
                               .arg(ResultViews::LieMaximum)
                               .arg(Plural::counted(ResultViews::TrustedLieLimit, ScaleNames::PointsAfterAbove)),
                           font(10, true), Qt::AlignLeft | Qt::AlignVCenter, WarningColour);
    else
        page.texts << text({Margin, 102, ContentWidth, 7},
                           QStringLiteral("Уровень лжи: %1 (максимум %2)").arg(card.lie).arg(ResultViews::LieMaximum), font(10));
    page.texts << text({Margin, 110, ContentWidth, 9},
                       QStringLiteral("Заштрихован средний уровень: стены от %1 до %2, как в заключении. Выше — высокое "
                                      "развитие качества, ниже — недостаточное.")
                           .arg(BandLow)
                           .arg(BandHigh),
                       font(8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, NoteColour);
    const bool othersToo = std::any_of(history.begin(), history.end(),
                                       [&](const ResultCard &other) { return other.number != card.number; });
    if (othersToo) {
        page.lines << historyChart(around(history, card, HistoryLines), {Margin, 124, ContentWidth, 82});
        addHistoryTable(page, card, history, 210);
    }
    return page;
}

ViewDocument document(const ResultCard &card, const QList<ResultCard> &history)
{
    return {QStringLiteral("Профиль — ") + titleLine(card), {page(card, history)}};
}

} // namespace ProfilePage
