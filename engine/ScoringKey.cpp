#include "engine/ScoringKey.h"

#include <cstdint>
#include <initializer_list>

namespace ScoringKey {
namespace {

constexpr int LieNo[] = {1, 10, 19, 31, 51, 69, 78, 92, 101, 116, 128, 138, 148};

constexpr int RegulationYes[] = {
    4, 6, 7, 8, 11, 12, 15, 16, 17, 18, 20, 21, 28, 29, 30, 37, 39, 40, 41, 47, 57, 60, 63, 65, 67,
    68, 70, 71, 73, 75, 80, 82, 83, 84, 86, 89, 94, 95, 96, 98, 102, 103, 108, 109, 110, 111, 112,
    113, 115, 117, 118, 119, 120, 122, 123, 124, 129, 131, 135, 136, 137, 139, 143, 146, 149, 153,
    154, 155, 156, 157, 158, 161, 162};
constexpr int RegulationNo[] = {2, 3, 5, 23, 25, 32, 38, 44, 45, 49, 52, 53, 54, 55, 58, 62, 66, 87,
                                105, 127, 132, 134, 140};

constexpr int CommunicationYes[] = {9, 24, 27, 33, 43, 46, 61, 64, 81, 88, 90, 99, 104, 106, 114,
                                    121, 126, 133, 142, 151, 152};
constexpr int CommunicationNo[] = {26, 34, 35, 48, 74, 85, 107, 130, 144, 147, 159};

constexpr int MoralYes[] = {14, 22, 36, 42, 50, 56, 59, 72, 77, 79, 91, 93, 125, 141, 145, 150, 164, 165};
constexpr int MoralNo[] = {13, 76, 97, 100, 160, 163};

static_assert(std::size(LieNo) == 13 && std::size(RegulationYes) == 73 && std::size(RegulationNo) == 23
              && std::size(CommunicationYes) == 21 && std::size(CommunicationNo) == 11
              && std::size(MoralYes) == 18 && std::size(MoralNo) == 6);

constexpr KeySet Sets[] = {
    {Scale::Lie, Answer::No, LieNo},
    {Scale::BehaviouralRegulation, Answer::Yes, RegulationYes},
    {Scale::BehaviouralRegulation, Answer::No, RegulationNo},
    {Scale::CommunicativePotential, Answer::Yes, CommunicationYes},
    {Scale::CommunicativePotential, Answer::No, CommunicationNo},
    {Scale::MoralNormativity, Answer::Yes, MoralYes},
    {Scale::MoralNormativity, Answer::No, MoralNo},
};

// FNV-1a over the key, the sten tables and the groups, at compile time.
constexpr std::uint64_t mixed(std::uint64_t hash, int value)
{
    for (int byte = 0; byte < 4; ++byte) {
        hash ^= std::uint64_t((unsigned(value) >> (8 * byte)) & 0xFFu);
        hash *= 1099511628211ull;
    }
    return hash;
}

constexpr std::uint64_t contentHash()
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const KeySet &set : Sets) {
        hash = mixed(hash, int(set.scale));
        hash = mixed(hash, int(set.scoringAnswer));
        for (const int question : set.questions)
            hash = mixed(hash, question);
        hash = mixed(hash, -1);
    }
    for (const StenTable *table : {&Leg4Stens, &PRStens, &KPStens, &MNStens})
        for (const int bound : table->upperBounds)
            hash = mixed(hash, bound);
    for (int overall = 1; overall <= 10; ++overall)
        hash = mixed(hash, group(overall));
    return hash;
}

// "K-" and twelve hexadecimal digits.
constexpr std::array<char, 15> identifier()
{
    constexpr char Digits[] = "0123456789abcdef";
    std::array<char, 15> text{'K', '-'};
    const std::uint64_t hash = contentHash();
    for (int i = 0; i < 12; ++i)
        text[std::size_t(2 + i)] = Digits[(hash >> (4 * (11 - i))) & 0xFu];
    text[14] = '\0';
    return text;
}

constexpr std::array<char, 15> KeyIdentifier = identifier();

} // namespace

const char *keyId()
{
    return KeyIdentifier.data();
}

std::span<const KeySet> keySets()
{
    return Sets;
}

} // namespace ScoringKey
