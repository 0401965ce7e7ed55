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
    const char *position = utf8.data();
    const char *const end = position + utf8.size();
    while (position < end) {
        if (*position == ' ') {
            ++position;
            continue;
        }
        int number = 0;
        int digits = 0;
        for (; position < end && *position >= '0' && *position <= '9'; ++position) {
            if (++digits > MostDigits)
                return false;
            number = number * 10 + (*position - '0');
        }
        const char *const rest = position;
        while (position < end && *position != ' ')
            ++position;
        if (digits == 0 || !visit(number, QByteArrayView(rest, position - rest)))
            return false;
    }
    return true;
}

} // namespace NumberedTokens
