#include "ui/controls/DataEdit.h"

#include "store/cursor/TableCursor.h"

DataEdit::DataEdit(TableCursor &cursor, const QString &field, QWidget *parent)
    : QLineEdit(parent)
    , m_cursor(cursor)
    , m_field(field)
{
    setReadOnly(true);
    connect(&m_cursor, &TableCursor::currentChanged, this, &DataEdit::showField);
    connect(&m_cursor, &TableCursor::contentReset, this, [this] {
        m_reads.rearm();
        showField();
    });
    showField();
}

void DataEdit::showField()
{
    setText(m_reads.read<QString>(0, [this] {
        return m_cursor.isOpen() && m_cursor.fieldIndex(m_field) >= 0 ? m_cursor.fieldText(m_field) : QString();
    }));
    setCursorPosition(0);
}
