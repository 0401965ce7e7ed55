#pragma once

#include "report/views/ViewPage.h"
#include "store/views/CommanderSummary.h"
#include "store/views/ResultViews.h"

// A unit's summary on A4 pages: the number examined, the adaptation groups as a bar chart with
// their counts and shares, a histogram of each of the four stens with its mean and standard
// deviation, then the persons in group 3 and the results with a lie score above 10, over as many
// pages as they need.
namespace SummaryPage {

// Which counts a page withholds: none on the psychologist's summary; on the commander's, the
// small ones (drawn as no bar, with "менее N" for their count and no share).
struct Withheld
{
    const CommanderSummary *commander = nullptr;

    bool group(int group) const;
    bool sten(int scale, int sten) const;
    bool moments(int scale) const;
};

// The groups as three bars, group 1 first.
BarChart groupChart(const UnitSummary &summary, const QRectF &frame, const Withheld &withheld = {});
// The spread of one scale (0: behaviour ... 3: overall): bars[k] is sten k + 1, sten 10 on top.
BarChart histogram(const UnitSummary &summary, int scale, const QRectF &frame, const Withheld &withheld = {});

// What the summary covers: the unit (or all) and the dates, in words.
QString scopeLine(const ResultFilter &filter);
// A number with its decimal comma, as the pages print it.
QString decimal(double value, int digits);

ViewDocument document(const UnitSummary &summary);
// The summary for the commander: the counts and spreads only, no name anywhere, small counts
// withheld.
ViewDocument commanderDocument(const CommanderSummary &commander);

} // namespace SummaryPage
