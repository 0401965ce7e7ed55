#pragma once

#include "ExportColumns.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <QVariant>

// One stored value as a spreadsheet cell: what kind of cell it becomes in either file type.
struct ExportCell
{
    enum class Type { Empty, Integer, Real, Text, Date };

    Type type = Type::Empty;
    qint64 integer = 0;
    double real = 0;
    QString text;
    QDate date;

    // A null value is empty; a number in a number column is a number (anything else there is
    // text); a date column holding a yyyy-MM-dd date is a date.
    static ExportCell from(const QVariant &value, ColumnKind kind);
};

// Whether a spreadsheet program would run the text as a formula (or a command): it begins with
// =, +, -, @, a tab or a carriage return.
bool startsLikeFormula(QStringView text);
