/*
 * Composes a unit's summary as pages of texts, rules and bar charts in millimetres, in one form
 * with lists of persons and one for the commander with counts alone. Both forms place the same
 * group chart and four histograms on a fixed first page; a Withheld passed to the charts decides
 * which counts are replaced by "менее N". The form with persons then hands its document to a
 * ListFlow, which continues below the charts and adds pages as the lists grow. The fixed positions
 * of the first page depend on each other, so a taller chart means moving what stands below it.
 */
#include "report/views/SummaryPage.h"

#include "report/views/ProfilePage.h"
#include "report/views/ScaleNames.h"

#include <QLocale>

#include <algorithm>

namespace SummaryPage {
namespace {

using ViewDrawing::font;
using ViewDrawing::BarColour;
using ViewDrawing::ContentWidth;
using ViewDrawing::Margin;

constexpr double Bottom = ViewDrawing::PageHeight - Margin;
constexpr double Row = 5.5;
const QColor GroupColours[] = {QColor(0x2E, 0x8B, 0x57), QColor(0xDA, 0xA5, 0x20), QColor(0xB0, 0x10, 0x10)};
const QColor BandColour(0xDD, 0xEE, 0xD5);

PageText text(const QRectF &box, const QString &line, const QFont &font, int flags = Qt::AlignLeft | Qt::AlignVCenter)
{
    return {box, line, font, flags, Qt::black};
}

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—");
}

// The share is printed as summary.share() returns it, with one decimal: a count of 12 with a share
// of 40 reads "12 (40,0 %)".
QString countAndShare(const UnitSummary &summary, qint64 count)
{
    return QStringLiteral("%1 (%2 %)").arg(count).arg(decimal(summary.share(count), 1));
}

QString fewerThan(int minimum)
{
    return QStringLiteral("менее %1").arg(minimum);
}

// A list of results that flows over the pages: a heading, the column captions, a row each.
class ListFlow
{
public:
    // Keeps a reference to the document, which must outlive this object; `top` is the height on
    // its last page where the first list may begin.
    ListFlow(ViewDocument &document, double top)
        : m_document(document)
        , m_y(top)
    {
    }

    void add(const QString &heading, const QList<ResultCard> &cards)
    {
        // Asks for 7 + 3 * 5.5 = 23.5 mm: the heading, the captions and two rows. A heading
        // therefore never stands alone at the foot of a page.
        room(7 + 3 * Row);
        page().texts << text({Margin, m_y, ContentWidth, 7}, heading, font(10, true));
        m_y += 7;
        if (cards.isEmpty()) {
            page().texts << text({Margin, m_y, ContentWidth, Row}, QStringLiteral("нет"), font(9));
            m_y += Row + 4;
            return;
        }
        captions();
        // Numbering runs on over page breaks and starts from 1 again in the next list.
        int number = 0;
        for (const ResultCard &card : cards) {
            // Captions are repeated only when this row opened a new page; room() has already set
            // m_y to its top.
            if (room(Row))
                captions();
            // An overall sten or group below 1 is shown as a dash, while the lie score is printed
            // whatever its value.
            const QString cells[] = {QString::number(++number), card.fullName(), card.unit, dateText(card.date),
                                     card.overall >= 1 ? QString::number(card.overall) : QStringLiteral("—"),
                                     card.group >= 1 ? QString::number(card.group) : QStringLiteral("—"),
                                     QString::number(card.lie)};
            row(cells, font(9));
        }
        m_y += 4;
    }

private:
    // Eight edges bound seven columns: column k runs from Columns[k] to Columns[k + 1].
    static constexpr double Columns[] = {Margin, Margin + 9, Margin + 80, Margin + 100, Margin + 122, Margin + 144,
                                         Margin + 162, Margin + ContentWidth};

    // Looked up on each use instead of being kept, because room() appends pages and that can move
    // the earlier ones in memory.
    ViewPage &page() { return m_document.pages.last(); }

    // Starts a new page when `height` does not fit on this one; true when it did.
    bool room(double height)
    {
        if (m_y + height <= Bottom)
            return false;
        m_document.pages << ViewPage{};
        m_y = Margin + 2;
        return true;
    }
    void captions()
    {
        const QString titles[] = {QStringLiteral("№"), QStringLiteral("Фамилия, имя, отчество"), QStringLiteral("В/Ч"),
                                  QStringLiteral("Дата"), QStringLiteral("Общий стен"), QStringLiteral("Группа"),
                                  QStringLiteral("Уровень лжи")};
        row(titles, font(8.5, true));
    }
    // Taking an array of exactly seven strings makes the compiler refuse a line whose number of
    // cells differs from the columns. The text box starts 0.5 mm inside its column and ends 1 mm
    // before the next, so neighbouring cells do not touch.
    void row(const QString (&cells)[7], const QFont &cellFont)
    {
        for (int column = 0; column < 7; ++column)
            page().texts << text({Columns[column] + 0.5, m_y, Columns[column + 1] - Columns[column] - 1.5, Row}, cells[column],
                                 cellFont);
        m_y += Row;
        page().rules << QLineF(Margin, m_y, Margin + ContentWidth, m_y);
    }

    ViewDocument &m_document;
    double m_y;
};

// `count` is the full number and `shown` the length of the list at hand, which may be shorter: 250
// and 200 give "title: 250 (показаны первые 200)". The count is filled in by a second arg() call,
// so the title must not contain a place marker such as %2.
QString listHeading(const QString &title, qint64 count, qsizetype shown)
{
    QString heading = QStringLiteral("%1: %2").arg(title).arg(count);
    if (shown < count)
        heading += QStringLiteral(" (показаны первые %1)").arg(shown);
    return heading;
}

} // namespace

// The fixed Russian locale gives the comma whatever the machine's own settings are: 4.257 with two
// digits becomes "4,26".
QString decimal(double value, int digits)
{
    return QLocale(QLocale::Russian, QLocale::Russia).toString(value, 'f', digits);
}

// Either end of the period may be absent, which leaves "с ...", "по ..." or, with neither, "за всё
// время".
QString scopeLine(const ResultFilter &filter)
{
    const QString unit = filter.unit ? QStringLiteral("В/Ч № %1").arg(*filter.unit) : QStringLiteral("все подразделения");
    QString period;
    if (filter.from && filter.to)
        period = QStringLiteral("с %1 по %2").arg(dateText(*filter.from), dateText(*filter.to));
    else if (filter.from)
        period = QStringLiteral("с %1").arg(dateText(*filter.from));
    else if (filter.to)
        period = QStringLiteral("по %1").arg(dateText(*filter.to));
    else
        period = QStringLiteral("за всё время");
    return unit + QStringLiteral(", ") + period;
}

// `group` counts from 1 and must be 1 to 3, as it is turned into an array index without a check.
// Without a commander the test stops before the index is used and nothing is withheld.
bool Withheld::group(int group) const
{
    return commander && commander->groupHidden[std::size_t(group - 1)];
}

// The two arguments count differently: `scale` from 0 to 3, `sten` from 1 to 10.
bool Withheld::sten(int scale, int sten) const
{
    return commander && commander->stenHidden[std::size_t(scale)][std::size_t(sten - 1)];
}

bool Withheld::moments(int scale) const
{
    return commander && commander->momentsHidden[std::size_t(scale)];
}

// Each bar is measured against everyone examined, not against the largest group, so its length
// shows the group's part of the whole. The frame is divided from left to right into 92 mm of
// label, the plot, and 30 mm for the count and share.
BarChart groupChart(const UnitSummary &summary, const QRectF &frame, const Withheld &withheld)
{
    constexpr double LabelWidth = 92;
    constexpr double ValueWidth = 30;
    constexpr double GroupRow = 7;
    BarChart chart;
    chart.title = QStringLiteral("Группы адаптации");
    chart.frame = frame;
    // At least 1, so that the scale does not become zero when no one was examined.
    chart.maximum = double(std::max<qint64>(summary.examined, 1));
    // Starts 7 mm down to clear the title and takes 3 * 7 = 21 mm, 28 of the 30 mm that both
    // documents give the frame.
    chart.plot = QRectF(frame.left() + LabelWidth + 2, frame.top() + 7, frame.width() - LabelWidth - 2 - ValueWidth, 3 * GroupRow);
    for (int group = 1; group <= 3; ++group) {
        const double rowTop = chart.plot.top() + (group - 1) * GroupRow;
        const qint64 count = summary.groups[std::size_t(group - 1)];
        const bool hidden = withheld.group(group);
        // A withheld count is left out of the bar's value as well as its text, so the chart handed
        // on does not carry it.
        ChartBar bar{ScaleNames::group(group), hidden ? 0.0 : double(count),
                     hidden ? fewerThan(withheld.commander->minimum) : countAndShare(summary, count), {}, GroupColours[group - 1]};
        // A zero or withheld count leaves the rectangle empty, and drawing skips empty rectangles.
        if (count > 0 && !hidden)
            bar.rect = QRectF(QPointF(chart.plot.left(), rowTop + 1.2), QPointF(chart.xOf(double(count)), rowTop + GroupRow - 1.2));
        chart.axisLabels << text({frame.left(), rowTop, LabelWidth, GroupRow}, bar.label, font(9));
        chart.axisLabels << text({chart.plot.right() + 2, rowTop, ValueWidth - 2, GroupRow}, bar.text, font(9, true));
        chart.bars << bar;
    }
    return chart;
}

BarChart histogram(const UnitSummary &summary, int scale, const QRectF &frame, const Withheld &withheld)
{
    constexpr double LabelWidth = 8;
    constexpr double ValueWidth = 28;
    const StenSpread &spread = summary.scales[std::size_t(scale)];
    BarChart chart;
    chart.title = ScaleNames::Full[std::size_t(scale)];
    chart.frame = frame;
    // Only the counts that are shown set the scale; a withheld one would otherwise be hinted at by
    // the longest visible bar stopping short of the edge. Starting from 1 keeps the scale above
    // zero when all the counts are zero or withheld.
    qint64 largestShown = 1;
    for (int sten = 1; sten <= 10; ++sten)
        if (!withheld.sten(scale, sten))
            largestShown = std::max(largestShown, spread.counts[std::size_t(sten - 1)]);
    chart.maximum = double(largestShown);
    chart.plot = QRectF(frame.left() + LabelWidth + 2, frame.top() + 7, frame.width() - LabelWidth - 2 - ValueWidth, 10 * Row);
    // Sten 10 is the top row: sten 10 lies at offset 0, sten 6 at 4 * 5.5 = 22 mm, sten 1 at 49.5
    // mm.
    const auto rowTop = [&](int sten) { return chart.plot.top() + (10 - sten) * Row; };
    // Heights grow downwards, so the band starts at its high sten and ends at the lower edge of
    // its low one: from 22 to 38.5 mm, three whole rows.
    chart.band = QRectF(QPointF(chart.plot.left(), rowTop(ProfilePage::BandHigh)),
                        QPointF(chart.plot.right(), rowTop(ProfilePage::BandLow) + Row));
    for (int sten = 1; sten <= 10; ++sten) {
        const qint64 count = spread.counts[std::size_t(sten - 1)];
        const bool hidden = withheld.sten(scale, sten);
        ChartBar bar{QString::number(sten), hidden ? 0.0 : double(count),
                     hidden ? fewerThan(withheld.commander->minimum) : countAndShare(summary, count), {}, BarColour};
        if (count > 0 && !hidden)
            bar.rect = QRectF(QPointF(chart.plot.left(), rowTop(sten) + 1), QPointF(chart.xOf(double(count)), rowTop(sten) + Row - 1));
        chart.axisLabels << text({frame.left(), rowTop(sten), LabelWidth, Row}, bar.label, font(8), Qt::AlignRight | Qt::AlignVCenter);
        chart.axisLabels << text({chart.plot.right() + 1.5, rowTop(sten), ValueWidth - 1.5, Row}, bar.text, font(8));
        chart.bars << bar;
    }
    const QString moments = withheld.moments(scale)
                                ? QStringLiteral("Среднее и отклонение не приводятся: n %1").arg(fewerThan(withheld.commander->minimum))
                                : QStringLiteral("Среднее %1; стандартное отклонение %2; n = %3")
                                      .arg(decimal(spread.mean, 2), decimal(spread.deviation, 2))
                                      .arg(spread.scored);
    chart.axisLabels << text({frame.left(), chart.plot.bottom() + 1.5, frame.width(), 5}, moments, font(8.5));
    return chart;
}

ViewDocument document(const UnitSummary &summary)
{
    ViewDocument document{QStringLiteral("Сводка по подразделению — ") + scopeLine(summary.filter), {ViewPage{}}};
    // This reference is good only until a page is appended, so everything for the first page is
    // added before the lists.
    ViewPage &first = document.pages.first();
    first.texts << text({Margin, 12, ContentWidth, 8}, QStringLiteral("СВОДКА ПО ПОДРАЗДЕЛЕНИЮ"), font(14, true));
    first.texts << text({Margin, 21, ContentWidth, 7}, scopeLine(summary.filter), font(11));
    first.texts << text({Margin, 29, ContentWidth, 7}, QStringLiteral("Обследовано: %1").arg(summary.examined), font(11, true));
    first.bars << groupChart(summary, {Margin, 38, ContentWidth, 30});
    constexpr double Width = 92;
    constexpr double Height = 72;
    for (int scale = 0; scale < 4; ++scale) {
        // Two by two: scales 0 and 1 in the upper row, 2 and 3 below. Scale 3 stands 98 mm right
        // of the margin at height 72 + 78 = 150 and ends at 222, just above the note at 228.
        const double left = Margin + (scale % 2) * (Width + 6);
        const double top = 72 + (scale / 2) * (Height + 6);
        first.bars << histogram(summary, scale, {left, top, Width, Height});
    }
    first.texts << text({Margin, 228, ContentWidth, 6},
                        QStringLiteral("Средний диапазон (заштрихован): стены от %1 до %2.")
                            .arg(ProfilePage::BandLow)
                            .arg(ProfilePage::BandHigh),
                        font(8.5));
    // Begins right under the note, which ends at 234 mm; if the first heading does not fit there,
    // the list moves to a new page.
    ListFlow lists(document, 237);
    lists.add(listHeading(QStringLiteral("Лица в 3 группе (низкая адаптированность)"), summary.groups[2],
                          summary.groupThree.size()),
              summary.groupThree);
    lists.add(listHeading(QStringLiteral("Уровень лжи свыше %1 — результат считать не объективным")
                              .arg(Plural::counted(ResultViews::TrustedLieLimit, ScaleNames::PointsAfterAbove)),
                          summary.untrustedCount, summary.untrusted.size()),
              summary.untrusted);
    return document;
}

// Takes only counts and spreads from the summary and leaves its lists of persons, groupThree and
// untrusted, alone; anything added here has to keep to that. A total flagged as hidden is replaced
// before it reaches the page, as the charts do for theirs.
ViewDocument commanderDocument(const CommanderSummary &commander)
{
    const UnitSummary &summary = commander.summary;
    const Withheld withheld{&commander};
    ViewDocument document{QStringLiteral("Сводка для командира — ") + scopeLine(summary.filter), {ViewPage{}}};
    ViewPage &first = document.pages.first();
    first.texts << text({Margin, 12, ContentWidth, 8}, QStringLiteral("СВОДКА ДЛЯ КОМАНДИРА"), font(14, true));
    first.texts << text({Margin, 21, ContentWidth, 7}, scopeLine(summary.filter), font(11));
    const QString examined = commander.examinedHidden ? fewerThan(commander.minimum) : QString::number(summary.examined);
    first.texts << text({Margin, 29, ContentWidth, 7}, QStringLiteral("Обследовано: %1").arg(examined), font(11, true));
    first.bars << groupChart(summary, {Margin, 38, ContentWidth, 30}, withheld);
    constexpr double Width = 92;
    constexpr double Height = 72;
    for (int scale = 0; scale < 4; ++scale) {
        const double left = Margin + (scale % 2) * (Width + 6);
        const double top = 72 + (scale / 2) * (Height + 6);
        first.bars << histogram(summary, scale, {left, top, Width, Height}, withheld);
    }
    first.texts << text({Margin, 228, ContentWidth, 6},
                        QStringLiteral("Средний диапазон (заштрихован): стены от %1 до %2.")
                            .arg(ProfilePage::BandLow)
                            .arg(ProfilePage::BandHigh),
                        font(8.5));
    const QString untrusted = commander.untrustedHidden ? fewerThan(commander.minimum) : QString::number(summary.untrustedCount);
    first.texts << text({Margin, 236, ContentWidth, 6},
                        QStringLiteral("Результатов с уровнем лжи свыше %1 (не считать объективными): %2")
                            .arg(ResultViews::TrustedLieLimit)
                            .arg(untrusted),
                        font(9));
    // Needs the word wrap flag: without it the text would be cut to one line with an ellipsis when
    // drawn.
    first.texts << text({Margin, 246, ContentWidth, 12},
                        QStringLiteral("Сводка не содержит фамилий и сведений о лицах. Число меньше %1 указано как «%2», "
                                       "его доля не приводится, чтобы никого нельзя было узнать по малой группе.")
                            .arg(commander.minimum)
                            .arg(fewerThan(commander.minimum)),
                        font(8.5), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    return document;
}

} // namespace SummaryPage
