#pragma once

#include "store/sheets/Sheet.h"

#include <QString>

// Fills a Sheet row by row as a reader meets the cells, and keeps the bounds of SheetLimits:
// a cell beyond the last column or row, or more cells or text than the caps allow, raises
// StoreError naming the file. Empty cells and empty rows cost nothing.
class SheetBuilder
{
public:
    explicit SheetBuilder(QString path);

    // Rows come in increasing order; a row number beyond the sheet's last one is refused.
    void beginRow(qint64 number);
    // A cell of the current row; an empty text is skipped. `repeat` copies of it side by side.
    void addCell(qint64 column, const QString &text, qint64 repeat = 1);
    // Ends the current row and copies it `repeat` times (an ODS row repeated).
    void endRow(qint64 repeat = 1);
    void addMerge(const MergedCells &merge);

    Sheet take(QStringList sheetNames, int chosen);

    // Raises the refusal of this file with `reason`.
    [[noreturn]] void refuse(const QString &reason) const;
    const QString &path() const { return m_path; }

private:
    void countText(qint64 cells, qint64 characters);

    QString m_path;
    Sheet m_sheet;
    SheetRow m_row;
    bool m_inRow = false;
    qint64 m_cells = 0;
    qint64 m_characters = 0;
    int m_lastRow = 0;
};
