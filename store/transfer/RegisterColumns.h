#pragma once

#include "store/sheets/Sheet.h"

#include <QString>
#include <QStringList>

// Where a personnel list keeps the register's fields, found by the headers of its columns in any
// order and letter case: Фамилия, Имя, Отчество, В/Ч (also «№ В/Ч», «воинская часть»,
// «подразделение»), Примечание, or a single «ФИО» for the first three. The header is the first
// of the list's first rows that names the surname (rows above it, such as a title, are passed
// over); a header cell merged across several columns or rows heads each of them.
struct RegisterColumns
{
    int headerRow = 0;    // its number in the sheet
    int firstDataRow = 0; // the first row below the header (and below any header cell merged down)
    int surname = -1;     // the column of each field, or -1
    int name = -1;
    int patronymic = -1;
    int unit = -1;
    int note = -1;
    int fullName = -1;    // «ФИО» in one column, split at blanks
    QStringList ignored;  // the other headed columns, as «header» (столбец C)

    // Finds the columns of `sheet`; raises StoreError in Russian, naming `path`, when the list
    // has no header row with a surname or lacks a column the register needs.
    static RegisterColumns find(const Sheet &sheet, const QString &path);

    // A header as it is compared: lower case, «ё» as «е», blanks around and a closing «:» or «.»
    // left out, inner blanks as one.
    static QString normalised(const QString &header);
    // The letters of a column, from 0: A, B, ..., Z, AA.
    static QString columnLetters(int column);
};
