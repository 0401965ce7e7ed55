#pragma once

#include "report/export/ExportColumns.h"
#include "store/transfer/ResultSource.h"

#include <QByteArrayView>

// One stored value as a spreadsheet cell: what kind of cell it becomes in either file type.
// A text stays the reader's UTF-8 (NUL-terminated), valid until the reader moves on.
struct ExportCell
{
    enum class Type { Empty, Integer, Real, Text, Date };

    Type type = Type::Empty;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView text; // also the stored yyyy-MM-dd of a date
    int year = 0, month = 0, day = 0;

    // A null value is empty; a number in a number column is a number (anything else there is
    // text); a date column holding a valid yyyy-MM-dd date is a date.
    static ExportCell from(const StoredValue &value, ColumnKind kind);
};

// Whether a spreadsheet program would run the text as a formula (or a command): it begins with
// =, +, -, @, a tab or a carriage return.
bool startsLikeFormula(QByteArrayView utf8);
