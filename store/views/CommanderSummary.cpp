#include "store/views/CommanderSummary.h"

#include <algorithm>

namespace {

// Hides the cells below the minimum; when exactly one is hidden among cells adding up to a shown
// total, it could be worked out, so the smallest shown cell goes too.
template <std::size_t N>
std::array<bool, N> hiddenCells(const std::array<qint64, N> &counts, const CommanderSummary &rule)
{
    std::array<bool, N> hidden{};
    int hiddenCount = 0;
    for (std::size_t i = 0; i < N; ++i)
        if (rule.hides(counts[i])) {
            hidden[i] = true;
            ++hiddenCount;
        }
    if (hiddenCount == 1) {
        std::size_t smallest = N;
        for (std::size_t i = 0; i < N; ++i)
            if (!hidden[i] && (smallest == N || counts[i] < counts[smallest]))
                smallest = i;
        if (smallest < N)
            hidden[smallest] = true;
    }
    return hidden;
}

} // namespace

CommanderSummary CommanderSummary::of(const UnitSummary &summary, int minimum)
{
    CommanderSummary commander;
    commander.summary = summary;
    commander.summary.groupThree.clear();
    commander.summary.untrusted.clear();
    commander.minimum = std::max(1, minimum);
    commander.examinedHidden = commander.hides(summary.examined);
    if (commander.examinedHidden) {
        // Too few to say anything of: every figure is withheld.
        commander.groupHidden.fill(true);
        for (auto &scale : commander.stenHidden)
            scale.fill(true);
        commander.momentsHidden.fill(true);
        commander.untrustedHidden = true;
        return commander;
    }
    commander.groupHidden = hiddenCells(summary.groups, commander);
    for (std::size_t scale = 0; scale < summary.scales.size(); ++scale) {
        commander.stenHidden[scale] = hiddenCells(summary.scales[scale].counts, commander);
        commander.momentsHidden[scale] = commander.hides(summary.scales[scale].scored);
    }
    commander.untrustedHidden = commander.hides(summary.untrustedCount);
    return commander;
}
