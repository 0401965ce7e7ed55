#include "ui/controls/CursorTableModel.h"

#include "store/cursor/TableCursor.h"
#include "ui/controls/RowMarker.h"

CursorTableModel::CursorTableModel(TableCursor &cursor, QVector<Column> columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_cursor(cursor)
    , m_columns(std::move(columns))
{
    connect(&m_cursor, &TableCursor::contentReset, this, &CursorTableModel::reset);
    connect(&m_cursor, &TableCursor::rowUpdated, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&m_cursor, &TableCursor::currentChanged, this, &CursorTableModel::markCurrentRow);
    reset();
}

void CursorTableModel::reset()
{
    beginResetModel();
    m_reads.rearm();
    m_fieldIndexes.clear();
    for (const Column &column : m_columns)
        m_fieldIndexes << m_cursor.fieldIndex(column.field);
    m_markedRow = currentRow();
    endResetModel();
}

void CursorTableModel::offerRows()
{
    if (m_rowsOffered)
        return;
    m_rowsOffered = true;
    reset();
}

void CursorTableModel::markCurrentRow()
{
    const int previous = m_markedRow;
    m_markedRow = currentRow();
    if (previous == m_markedRow)
        return;
    const int rows = rowCount();
    if (previous >= 0 && previous < rows)
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (m_markedRow >= 0 && m_markedRow < rows)
        emit headerDataChanged(Qt::Vertical, m_markedRow, m_markedRow);
}

int CursorTableModel::currentRow() const
{
    return m_reads.read(CurrentKey, [this] { return m_cursor.isOpen() ? m_cursor.currentRow() : -1; }, -1);
}

int CursorTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_rowsOffered ? 0 : cursorRowCount();
}

int CursorTableModel::cursorRowCount() const
{
    return m_reads.read(CountKey, [this] { return m_cursor.visibleRowCount(); }, 0);
}

int CursorTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns.size();
}

QVariant CursorTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const int field = m_fieldIndexes.value(index.column(), -1);
    if (field < 0)
        return {};
    return m_reads.read<QVariant>(index.row(), [&] {
        return TableCursor::displayText(m_cursor.fieldKind(field), m_cursor.valueAt(index.row(), field));
    });
}

QVariant CursorTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(m_columns.value(section).caption) : QVariant();
    // The row marker: a triangle at the current record, and no text on any row.
    if (role == Qt::DecorationRole && section == m_markedRow)
        return RowMarker::icon();
    return {};
}
