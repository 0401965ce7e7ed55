#include "DataMemo.h"

#include "Guard.h"
#include "TableCursor.h"

DataMemo::DataMemo(TableCursor &cursor, const QString &field, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_cursor(cursor)
    , m_field(field)
{
    connect(&m_cursor, &TableCursor::currentChanged, this, &DataMemo::showField);
    connect(&m_cursor, &TableCursor::contentReset, this, &DataMemo::showField);
    connect(this, &QPlainTextEdit::textChanged, this, &DataMemo::storeTyping);
    showField();
}

void DataMemo::showField()
{
    QString text;
    if (m_cursor.isOpen() && m_cursor.fieldIndex(m_field) >= 0)
        text = m_cursor.fieldText(m_field);
    if (text == toPlainText())
        return;
    m_showing = true;
    setPlainText(text);
    m_showing = false;
}

void DataMemo::storeTyping()
{
    if (m_showing || isReadOnly())
        return;
    Guard::guarded([&] {
        if (m_cursor.fieldText(m_field) != toPlainText())
            m_cursor.setFieldText(m_field, toPlainText());
    });
}

void DataMemo::abandonChange()
{
    if (m_cursor.state() == TableCursor::State::Edit)
        m_cursor.cancel();
    showField();
}
