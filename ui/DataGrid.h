#pragma once

#include "CursorTableModel.h"

#include <QTableView>

// A read-only grid bound to a table cursor: moving the selection moves the cursor, and the
// selection follows the cursor when something else moves it. It shows the cursor's rows from
// its first showing (or painting) on; before, it holds none, whatever the table's size.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    DataGrid(TableCursor &cursor, QVector<CursorTableModel::Column> columns, QWidget *parent = nullptr);

    CursorTableModel *cursorModel() const { return m_model; }
    TableCursor &cursor() const { return m_model->cursor(); }

protected:
    bool event(QEvent *event) override;

private:
    void followCursor();
    void moveCursorTo(const QModelIndex &current);

    CursorTableModel *m_model;
    bool m_following = false;
};
