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

    // Written inside the grid while it has no row, e.g. how rows are added; empty: nothing.
    void setEmptyHint(const QString &hint);
    QString emptyHint() const { return m_emptyHint; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followCursor();
    void moveCursorTo(const QModelIndex &current);

    CursorTableModel *m_model;
    bool m_following = false;
    QString m_emptyHint;
};
