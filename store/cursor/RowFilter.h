#pragma once

#include <QString>

// The one filter form the program uses: FIELD='value', blanks allowed around "=", a quote inside
// the value written twice. Anything else is refused, so no filter text ever reaches SQL.
struct RowFilter
{
    QString field;
    QString value;

    // Raises StoreError naming `table` when the text is not of that form.
    static RowFilter parse(const QString &text, const QString &table);
};
