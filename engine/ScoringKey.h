#pragma once

#include <array>
#include <cstddef>
#include <span>

// The fixed scoring key of the 165-question questionnaire and its sten tables.
// Every keyed answer is the less adaptive one: a high raw score means a weak quality,
// while stens run the other way (10 best, 1 worst).
namespace ScoringKey {

inline constexpr int QuestionCount = 165;

enum class Answer { Yes, No };
enum class Scale { Lie, BehaviouralRegulation, CommunicativePotential, MoralNormativity };

struct KeySet
{
    Scale scale;
    Answer scoringAnswer;
    std::span<const int> questions;
};

// The seven sets in the order they are tested; pairwise disjoint, together 1..165.
std::span<const KeySet> keySets();

// A sten band table: upper bound (inclusive) of the raw score for stens 10, 9, ..., 1.
struct StenTable
{
    std::array<int, 10> upperBounds;
};

inline constexpr StenTable Leg4Stens{{22, 30, 35, 44, 50, 59, 72, 80, 102, 200}};
inline constexpr StenTable PRStens{{7, 11, 14, 20, 25, 32, 42, 52, 66, 200}};
inline constexpr StenTable KPStens{{6, 8, 10, 12, 15, 17, 19, 21, 24, 200}};
inline constexpr StenTable MNStens{{4, 6, 8, 10, 12, 14, 16, 18, 20, 200}};

// Sten 1..10 of a raw score; 1 for a score beyond the table's last band.
constexpr int sten(const StenTable &table, int raw)
{
    for (std::size_t i = 0; i < table.upperBounds.size(); ++i)
        if (raw <= table.upperBounds[i])
            return 10 - static_cast<int>(i);
    return 1;
}

// Adaptation group from the overall sten: 1 best adapted, 3 least.
constexpr int group(int leg4Sten)
{
    if (leg4Sten <= 2)
        return 3;
    if (leg4Sten <= 5)
        return 2;
    return 1;
}

// A short identifier of the key's and the sten tables' content (and of the groups made from the
// overall sten), worked out when the program is compiled: a result records it, so that it can be
// told apart from one scored by another version of the key or the norms.
const char *keyId();

} // namespace ScoringKey
