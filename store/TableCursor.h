#pragma once

#include "Schema.h"

#include <QDate>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <list>
#include <map>
#include <optional>

// A cursor over one table of the data folder, in the table's natural order (insertion order).
// It has one current record that every view bound to it follows. Rows are fetched lazily in
// blocks, so a table of a million records opens without reading them all.
class TableCursor : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit TableCursor(const QString &tableName, QObject *parent = nullptr);
    ~TableCursor() override;

    void setLocation(const QString &folder);
    QString location() const { return m_location; }
    QString tableName() const { return m_tableName; }

    void open();
    void close(); // a pending change is dropped, not saved
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Navigation. Every move first saves a pending change.
    void first();
    void next();
    void moveTo(int row);
    bool eof() const { return m_eof; }
    int currentRow() const { return m_currentRow; }

    int recordCount() const;       // raises on a closed table
    int visibleRowCount() const;   // 0 on a closed table; for views

    // Changing records.
    void append();
    void setFieldText(const QString &field, const QString &value);
    void setFieldInteger(const QString &field, qint64 value);
    void setFieldDate(const QString &field, const QDate &value);
    void post();
    void cancel();  // drops a pending change; the stored record shows again
    void remove();  // deletes the current record, or discards a pending new one

    // Reading the current record (including a pending change).
    bool fieldIsNull(const QString &field) const;
    QVariant fieldValue(const QString &field) const;
    QString fieldText(const QString &field) const;
    qint64 fieldInteger(const QString &field) const; // raises when null or not a whole number

    // Filtering: only the form FIELD='value' (inner quotes doubled) is understood.
    void setFilterText(const QString &filter);
    QString filterText() const { return m_filterText; }
    void setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    // Field metadata and row access for views.
    int fieldIndex(const QString &field) const; // case-insensitive, -1 when absent
    QStringList fieldNames() const { return m_fieldNames; }
    FieldKind fieldKind(int column) const { return m_fieldKinds.value(column, FieldKind::Text); }
    QVariant valueAt(int row, int column) const;
    static QString displayText(FieldKind kind, const QVariant &value);

signals:
    void currentChanged();  // another record became current, or the current one changed
    void contentReset();    // rows came or went: open, close, append, post, delete, filter
    void rowUpdated(int row);

private:
    struct Block
    {
        QVector<qint64> rowids;
        QVector<QVector<QVariant>> values;
    };
    struct Filter
    {
        int column = -1;
        QString value;
    };

    void requireOpen() const;
    void requireRecord() const;
    int requireField(const QString &field) const;
    void loadColumns();
    void checkRequiredFields(const QString &file) const;
    QString selectList() const;
    QString whereClause(const QString &extra = QString()) const;
    void bindFilter(class QSqlQuery &query) const;
    void invalidateRows();
    void countRows();
    void reloadRows();
    void applyFilter(const QString &text, bool on);
    const Block &block(int index) const;
    Block fetchBlock(int index) const;
    void setCurrent(int row);
    void beginChange();
    void setFieldVariant(const QString &field, const QVariant &value);
    void postInsert();
    void postEdit();
    int rowOfRowid(qint64 rowid) const;
    void savePending();
    Filter parseFilter(const QString &text) const;

    QString m_tableName;
    QString m_location;
    QString m_filePath;
    QString m_storedName; // the table's name as the database spells it
    QSqlDatabase m_db;
    State m_state = State::Inactive;

    QStringList m_fieldNames;
    QVector<FieldKind> m_fieldKinds;

    int m_rowCount = 0;
    int m_currentRow = -1;
    bool m_eof = true;
    qint64 m_currentRowid = -1;
    QVector<QVariant> m_current;   // the stored current record
    QVector<QVariant> m_buffer;    // the record being edited or inserted
    QVector<bool> m_modified;

    QString m_filterText;
    bool m_filtered = false;
    Filter m_activeFilter;

    mutable std::map<int, Block> m_blocks;
    mutable std::map<int, qint64> m_blockStarts; // block index -> lowest rowid it can hold
    mutable std::list<int> m_blockUse; // most recently used first
};
