/*
 * Looks cells up by their row number in the file; rows without text are absent, so the index comes
 * from a binary search that needs ascending numbers.
 */
#include "store/sheets/Sheet.h"

#include <algorithm>

int Sheet::indexOf(int row) const
{
    const auto found = std::lower_bound(rows.cbegin(), rows.cend(), row,
                                        [](const SheetRow &candidate, int number) { return candidate.number < number; });
    return found != rows.cend() && found->number == row ? static_cast<int>(found - rows.cbegin()) : -1;
}

QString Sheet::text(int row, int column) const
{
    const int index = indexOf(row);
    return index < 0 ? QString() : rows[index].cells.value(column);
}
