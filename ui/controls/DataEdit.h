#pragma once

#include "ui/controls/GuardedReads.h"

#include <QLineEdit>

class TableCursor;

// A read-only single-line view of one field of a cursor's current record.
class DataEdit : public QLineEdit
{
    Q_OBJECT
public:
    DataEdit(TableCursor &cursor, const QString &field, QWidget *parent = nullptr);

private:
    void showField();

    TableCursor &m_cursor;
    QString m_field;
    GuardedReads m_reads; // a failing read shows nothing and is reported once
};
