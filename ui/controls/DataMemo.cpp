/*
 * Keeps a text box and one field of the cursor's current record in step. Cursor signals lead to
 * showField, which reads through m_reads and fills the box; typing leads to storeTyping, which
 * writes to the cursor. m_showing is set while the box is being filled, so that this is not taken
 * for typing.
 */
#include "ui/controls/DataMemo.h"

#include "store/cursor/TableCursor.h"
#include "ui/look/Guard.h"
#include "ui/rtf/TextLimits.h"

DataMemo::DataMemo(TableCursor &cursor, const QString &field, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_cursor(cursor)
    , m_field(field)
    , m_shownLimit(Rtf::MaxTextChars)
{
    connect(&m_cursor, &TableCursor::currentChanged, this, &DataMemo::showField);
    connect(&m_cursor, &TableCursor::contentReset, this, [this] {
        m_reads.rearm();
        showField();
    });
    connect(this, &QPlainTextEdit::textChanged, this, &DataMemo::storeTyping);
    showField();
}

void DataMemo::showField()
{
    QString text = m_reads.read<QString>(0, [this] {
        return m_cursor.isOpen() && m_cursor.fieldIndex(m_field) >= 0 ? m_cursor.fieldText(m_field) : QString();
    });
    if (isReadOnly())
        text = Rtf::displayablePlainText(text, m_shownLimit);
    // setPlainText drops the caret position and undo history, so a box already right is left
    // alone.
    if (text == toPlainText())
        return;
    m_showing = true;
    setPlainText(text);
    m_showing = false;
}

void DataMemo::setEditable(bool editable)
{
    setReadOnly(!editable);
    showField();
}

void DataMemo::setShownLimit(qsizetype maxChars)
{
    m_shownLimit = maxChars;
    showField();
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
