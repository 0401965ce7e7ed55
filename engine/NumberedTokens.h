#pragma once

#include <QByteArrayView>

#include <bit>
#include <cstdint>
#include <cstring>

// A text of tokens separated by spaces, each beginning with a number of one to nine decimal digits
// ("12Д 13Н", "840 1210"): the one reading of an answer protocol and of its answer times.
namespace NumberedTokens {

inline constexpr int MostDigits = 9;

namespace Detail {

// A token that ends with a space within the eight bytes at `position`, read by looking at the
// eight at once (an export reads a protocol per result, 165 tokens each, a million of them): its
// number of digits and its length up to the space; false when the token is longer, or when no
// eight bytes are left.
inline bool shortToken(const unsigned char *position, const unsigned char *end, int &digits, int &length)
{
    if (end - position < 8)
        return false;
    constexpr std::uint64_t Ones = 0x0101010101010101;
    constexpr std::uint64_t High = 0x8080808080808080;
    std::uint64_t word;
    std::memcpy(&word, position, sizeof word);
    // Bytes in memory order from the lowest; only the lowest marked byte of each mask is exact
    // (carries run upwards from a byte already marked), and only that one is used.
    const std::uint64_t spaceless = word ^ (Ones * ' ');
    const std::uint64_t spaces = (spaceless - Ones) & ~spaceless & High;
    const std::uint64_t nonDigits = ((word + Ones * (0x7F - '9')) | (word - Ones * '0') | word) & High;
    if (spaces == 0)
        return false;
    digits = std::countr_zero(nonDigits) / 8;
    length = std::countr_zero(spaces) / 8;
    return true;
}

} // namespace Detail

// Calls visit(number, rest) for every token in order, `rest` being what follows its digits up to
// the next space; false at the first token that does not begin with one to nine digits, or that
// visit refuses.
template <typename Visit>
bool forEach(QByteArrayView utf8, Visit &&visit)
{
    const auto *position = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *const end = position + utf8.size();
    while (position < end) {
        if (*position == ' ') {
            ++position;
            continue;
        }
        int digits = 0;
        int length = 0;
        if (!Detail::shortToken(position, end, digits, length)) {
            while (position + digits < end && unsigned(position[digits]) - '0' < 10 && digits <= MostDigits)
                ++digits;
            length = digits;
            while (position + length < end && position[length] != ' ')
                ++length;
        }
        if (digits == 0 || digits > MostDigits)
            return false;
        unsigned number = 0;
        for (int i = 0; i < digits; ++i)
            number = number * 10 + (position[i] - '0');
        if (!visit(int(number), QByteArrayView(position + digits, length - digits)))
            return false;
        position += length;
        if (position < end)
            ++position; // the space after it
    }
    return true;
}

} // namespace NumberedTokens
