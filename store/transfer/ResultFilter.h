#pragma once

#include <QDate>
#include <QString>
#include <optional>

// Which results leave the folder: examination dates from `from` to `to` (both included) and
// one unit, each only when given.
struct ResultFilter
{
    std::optional<QDate> from;
    std::optional<QDate> to;
    std::optional<QString> unit;

    // A date as the user types it: dd.MM.yyyy or yyyy-MM-dd; an invalid date when it is neither.
    static QDate parseDate(const QString &text);
};
