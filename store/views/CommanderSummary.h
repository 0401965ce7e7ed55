#pragma once

#include "store/views/ResultViews.h"

#include <array>

// What of a unit's summary may go to the commander: the counts and the spreads, never a name or a
// note, and no count below `minimum` (it is shown as "менее N" with its share withheld), so that no
// one can be recognised from a small cell. Where a hidden cell could be worked out from the total
// and the others (a single hidden cell in a row of cells that add up to the total), the smallest
// other cell is hidden too.
struct CommanderSummary
{
    UnitSummary summary; // its lists of persons emptied
    int minimum = 5;
    bool examinedHidden = false;
    std::array<bool, 3> groupHidden{};
    std::array<std::array<bool, 10>, 4> stenHidden{}; // by scale, then sten 1..10
    std::array<bool, 4> momentsHidden{};              // the mean and the deviation of a scale
    bool untrustedHidden = false;

    static constexpr int DefaultMinimum = 5;
    static CommanderSummary of(const UnitSummary &summary, int minimum = DefaultMinimum);
    bool hides(qint64 count) const { return count < minimum; }
};
