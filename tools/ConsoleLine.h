#pragma once

#include "store/crypto/PasswordText.h"
#include "store/crypto/SecretMemory.h"

#include <cstddef>
#include <optional>

// What both consoles share: one line read unit by unit (bytes, or a Windows console's UTF-16)
// into memory that is wiped, its line end ("\n" or "\r\n") and a UTF-8 byte-order mark at its
// start dropped, then made a password. `next(unit)` gives the next unit, false at the end.
namespace ConsoleLine {

template <typename Unit, typename Next, typename Make>
std::optional<PasswordText> read(Next next, Make make)
{
    // Room for any password PasswordText takes; a longer line is read to its end and refused.
    constexpr std::size_t Capacity = std::size_t(PasswordText::MaxLength) * 16 + 2;
    SecretMemory memory(Capacity * sizeof(Unit));
    Unit *line = reinterpret_cast<Unit *>(memory.bytes());
    std::size_t count = 0;
    bool anything = false;
    bool tooLong = false;
    Unit unit{};
    while (next(unit)) {
        anything = true;
        if (unit == Unit('\n'))
            break;
        if (count < Capacity)
            line[count++] = unit;
        else
            tooLong = true;
    }
    SecretMemory::wipe(&unit, sizeof unit);
    if (!anything)
        return std::nullopt;
    if (tooLong)
        return make(line, Capacity); // more than PasswordText reads: refused as too long
    if (count > 0 && line[count - 1] == Unit('\r'))
        --count;
    std::size_t start = 0;
    if constexpr (sizeof(Unit) == 1) {
        if (count >= 3 && (unsigned char)line[0] == 0xEF && (unsigned char)line[1] == 0xBB
            && (unsigned char)line[2] == 0xBF)
            start = 3;
    }
    return make(line + start, count - start);
}

} // namespace ConsoleLine
