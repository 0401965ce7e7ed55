#pragma once

#include <QByteArrayView>

// A text of tokens separated by spaces, each beginning with a number of one to nine decimal digits
// ("12Д 13Н", "840 1210"): the one reading of an answer protocol and of its answer times.
namespace NumberedTokens {

inline constexpr int MostDigits = 9;

// Calls visit(number, rest) for every token in order, `rest` being what follows its digits up to
// the next space; false at the first token that does not begin with one to nine digits, or that
// visit refuses.
template <typename Visit>
bool forEach(QByteArrayView utf8, Visit &&visit)
{
    // Written for speed too: an export reads a protocol per result, a million of them.
    const auto *position = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *const end = position + utf8.size();
    while (position < end) {
        if (*position == ' ') {
            ++position;
            continue;
        }
        const auto *const digits = position;
        unsigned number = 0;
        for (unsigned digit; position < end && (digit = unsigned(*position) - '0') < 10; ++position)
            number = number * 10 + digit; // too many digits wrap around, but are refused below
        if (position == digits || position - digits > MostDigits)
            return false;
        const auto *const rest = position;
        while (position < end && *position != ' ')
            ++position;
        if (!visit(int(number), QByteArrayView(rest, position - rest)))
            return false;
        if (position < end)
            ++position; // the space after it
    }
    return true;
}

} // namespace NumberedTokens
