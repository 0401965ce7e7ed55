#pragma once

#include "ui/controls/GuardedReads.h"

#include <QPlainTextEdit>

class TableCursor;

// A multi-line view of one text field of a cursor's current record. When editable, typing puts
// the text into the current record as a pending change; the cursor saves it on its next move.
class DataMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    DataMemo(TableCursor &cursor, const QString &field, QWidget *parent = nullptr);

    void setEditable(bool editable);
    // A read-only view shows at most `maxChars` characters, long words broken so that the text
    // lays out quickly; an editable one shows the text as stored.
    void setShownLimit(qsizetype maxChars);
    // Drops a note change not yet saved; the stored text shows again.
    void abandonChange();

private:
    void showField();
    void storeTyping();

    TableCursor &m_cursor;
    QString m_field;
    GuardedReads m_reads; // a failing read shows nothing and is reported once
    bool m_showing = false;
    qsizetype m_shownLimit;
};
