#pragma once

#include <QDate>
#include <QString>
#include <optional>

// Which results leave the folder: examination dates from `from` to `to` (both included), one
// unit, and one field equal to a value (as the program's grid filters its records), each only
// when given.
struct ResultFilter
{
    struct FieldEquals
    {
        QString field; // a field of the result table
        QString value; // compared as the table's field compares a text
    };

    std::optional<QDate> from;
    std::optional<QDate> to;
    std::optional<QString> unit;
    std::optional<FieldEquals> fieldEquals;

    // A date as the user types it: dd.MM.yyyy or yyyy-MM-dd; an invalid date when it is neither.
    static QDate parseDate(const QString &text);
};
