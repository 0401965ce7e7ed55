/*
 * Assembles a Sheet row by row while enforcing the limits common to the readers. A reader calls
 * beginRow(), addCell() and endRow() for each row, in ascending order, and take() at the end. The
 * row being built stays apart in m_row and reaches the sheet only in endRow(), which drops it if
 * it is empty. Going over a limit throws, with the file named in the message.
 */
#include "store/sheets/SheetBuilder.h"

#include "store/base/StoreError.h"
#include "store/files/BoundedFile.h"

SheetBuilder::SheetBuilder(QString path)
    : m_path(std::move(path))
{
}

void SheetBuilder::refuse(const QString &reason) const
{
    throw StoreError(BoundedFile::refusal(m_path, reason));
}

void SheetBuilder::countText(qint64 cells, qint64 characters)
{
    m_cells += cells;
    m_characters += characters;
    if (m_cells > SheetLimits::CellCap)
        refuse(QStringLiteral("в нём больше %1 заполненных ячеек").arg(SheetLimits::CellCap));
    if (m_characters > SheetLimits::TextCap)
        refuse(QStringLiteral("в нём больше %1 знаков текста").arg(SheetLimits::TextCap));
}

void SheetBuilder::beginRow(qint64 number)
{
    if (number < 1 || number > SheetLimits::RowCap)
        refuse(QStringLiteral("строка %1 за пределами листа (строк не больше %2)").arg(number).arg(SheetLimits::RowCap));
    // Sheet::indexOf() searches the rows by halves, so a repeated or backward number would break
    // lookups.
    if (number <= m_lastRow)
        refuse(QStringLiteral("строка %1 записана не по порядку").arg(number));
    m_row = SheetRow{static_cast<int>(number), {}};
    m_inRow = true;
}

void SheetBuilder::addCell(qint64 column, const QString &text, qint64 repeat)
{
    if (text.isEmpty() || repeat < 1)
        return;
    if (column < 0 || column + repeat > SheetLimits::ColumnCap)
        refuse(QStringLiteral("в строке %1 ячейка за пределами листа (столбцов не больше %2)").arg(m_row.number).arg(SheetLimits::ColumnCap));
    // Counted before the row grows, so a huge repeat is refused before it takes memory.
    countText(repeat, text.size() * repeat);
    // Skipped columns are filled with empty texts: a first cell at column 3 makes a list of 4.
    while (m_row.cells.size() < column + repeat)
        m_row.cells.append(QString());
    for (qint64 i = 0; i < repeat; ++i)
        m_row.cells[column + i] = text;
}

void SheetBuilder::endRow(qint64 repeat)
{
    if (!m_inRow)
        return;
    m_inRow = false;
    const qint64 last = m_row.number + repeat - 1;
    // Nothing is stored, but the numbers are used up, so a later row must come after the whole
    // run.
    if (m_row.cells.isEmpty()) {
        // An empty row repeated to the sheet's end is how LibreOffice writes the rest of a sheet.
        m_lastRow = static_cast<int>(std::min<qint64>(last, SheetLimits::RowCap));
        return;
    }
    if (last > SheetLimits::RowCap)
        refuse(QStringLiteral("строка %1 за пределами листа (строк не больше %2)").arg(last).arg(SheetLimits::RowCap));
    qint64 characters = 0;
    for (const QString &cell : m_row.cells)
        characters += cell.size();
    for (qint64 i = 0; i < repeat; ++i) {
        // addCell() has already counted the first copy. Each further one adds the full width of
        // the row, gaps included: 3 entries repeated 4 times add 9.
        if (i > 0)
            countText(m_row.cells.size(), characters);
        SheetRow copy = m_row;
        copy.number = static_cast<int>(m_row.number + i);
        m_sheet.rows.append(std::move(copy));
    }
    m_lastRow = static_cast<int>(last);
}

void SheetBuilder::addMerge(const MergedCells &merge)
{
    if (merge.top < 1 || merge.bottom < merge.top || merge.left < 0 || merge.right < merge.left
        || merge.bottom > SheetLimits::RowCap || merge.right >= SheetLimits::ColumnCap)
        return; // a merge that makes no sense merges nothing
    // A merge counts as one cell, which puts the list of merges under the same cap.
    countText(1, 0);
    m_sheet.merges.append(merge);
}

Sheet SheetBuilder::take(QStringList sheetNames, int chosen)
{
    // Closes a row left open, and does nothing if the last one was ended.
    endRow();
    m_sheet.sheetNames = std::move(sheetNames);
    m_sheet.chosen = chosen;
    // The sheet is moved out, so the builder is spent after this call.
    return std::move(m_sheet);
}
