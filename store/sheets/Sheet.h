#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One sheet of a supplied spreadsheet as text: every cell as the text a person sees in it (a
// number without a trailing ".0", a formula by its last computed value, never the formula).
// Only rows holding some text are kept, each with its number in the file, so a sheet that
// repeats an empty row a million times takes no memory for them.
struct SheetRow
{
    int number = 0;     // 1 for the first row of the sheet (or the first record of a CSV file)
    QStringList cells;  // by column, from the first; an absent cell is an empty text
};

// A rectangle of merged cells, numbered as rows and columns are (rows from 1, columns from 0);
// its text stands in the top left cell.
struct MergedCells
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

struct Sheet
{
    QStringList sheetNames; // every sheet of the file in its order (one nameless for CSV)
    int chosen = 0;         // which of them this is, from 0
    QList<SheetRow> rows;   // in row order
    QList<MergedCells> merges;

    // The text of the cell, or an empty one.
    QString text(int row, int column) const;
    // Index into rows of the row numbered `row`, or -1.
    int indexOf(int row) const;
};

// The bounds every reader of a supplied spreadsheet keeps: a file, its zip entries and its
// cells are refused beyond them before memory or time can run away.
namespace SheetLimits {
inline constexpr qint64 FileCap = 64 * 1024 * 1024;          // the file itself
inline constexpr qint64 EntryCap = 256 * 1024 * 1024;        // one unpacked part of an XLSX or ODS
inline constexpr qint64 TotalUnpackedCap = 512 * 1024 * 1024; // all parts read from one file
inline constexpr qint64 RatioFloor = 1024 * 1024;            // parts smaller than this are not judged by ratio
inline constexpr int RatioCap = 200;                         // unpacked to packed, beyond which a part is a bomb
inline constexpr qint64 CellCap = 2'000'000;                 // cells holding text
inline constexpr qint64 TextCap = 64 * 1024 * 1024;          // characters of text kept from one file
inline constexpr int ColumnCap = 16384;                      // columns of a sheet (Excel's own limit)
inline constexpr int RowCap = 1'048'576;                     // rows of a sheet (Excel's own limit)
inline constexpr int XmlDepthCap = 64;                       // nesting of XML elements
} // namespace SheetLimits
