#pragma once

#include "ui/controls/GuardedReads.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

class TableCursor;

// Presents a table cursor's visible rows to a view. Rows are read on demand through the
// cursor's block cache, so only what the view paints is fetched. A read that fails shows an
// empty cell and is reported once (GuardedReads).
// No rows are offered until offerRows(): a view keeps state for every row it is offered (a
// header section each), so a view that is never shown costs nothing per record.
class CursorTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString caption;
        QString field;
    };

    CursorTableModel(TableCursor &cursor, QVector<Column> columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // From now on the cursor's rows are offered (once; later calls change nothing).
    void offerRows();
    // The rows the cursor has, offered or not (0 when they cannot be read).
    int cursorRowCount() const;

    const QVector<Column> &columns() const { return m_columns; }
    TableCursor &cursor() const { return m_cursor; }

private:
    void reset();
    void markCurrentRow();
    int currentRow() const;

    // Keys of the reads that are not a row's cells.
    static constexpr int CountKey = -1;
    static constexpr int CurrentKey = -2;

    TableCursor &m_cursor;
    QVector<Column> m_columns;
    QVector<int> m_fieldIndexes;
    int m_markedRow = -1;
    bool m_rowsOffered = false;
    GuardedReads m_reads;
};
