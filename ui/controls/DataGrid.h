#pragma once

#include "ui/controls/CursorTableModel.h"

#include <QTableView>

// A read-only grid bound to a table cursor: moving the selection moves the cursor, and the
// selection follows the cursor when something else moves it. A large table's rows are
// shown from the grid's first showing on; before, the grid holds none of them.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    DataGrid(TableCursor &cursor, QVector<CursorTableModel::Column> columns, QWidget *parent = nullptr);

    CursorTableModel *cursorModel() const { return m_model; }
    TableCursor &cursor() const { return m_model->cursor(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void followCursor();
    void moveCursorTo(const QModelIndex &current);

    CursorTableModel *m_model;
    bool m_following = false;
};
