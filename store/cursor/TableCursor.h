#pragma once

#include "store/base/StoreError.h"
#include "store/cursor/TableRows.h"
#include "store/database/Database.h"
#include "store/database/Schema.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A cursor over one table of the data folder, in the table's natural order (its key order).
// It has one current record that every view bound to it follows. The current record is held by
// its key: after a post, a delete, a filter or a refresh the cursor stands on the record it means,
// whatever other writers did meanwhile. Changes reach a record by its key only, so they never
// land on another one. Rows are fetched lazily in blocks, so a table of a million records opens
// without reading them all.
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

    // Opens the table; it must exist and the database be readable and writable. A missing field
    // does not stop the opening: it fails where it is used.
    void open();
    void close(); // a pending change is dropped, not saved
    // Opens each of `cursors` that is closed, in their order, as open() does (the first failure
    // stops the rest). On a server the first rows of all of them are read by one statement, in
    // one state of the data.
    static void openTogether(const QList<TableCursor *> &cursors);
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Navigation. Every move first saves a pending change.
    void first();
    void next();
    void moveTo(int row);
    bool eof() const { return m_eof; }
    int currentRow() const { return m_currentRow; }
    // Reads the table again, showing other writers' changes; the current record stays current
    // while it exists, else the one that followed it.
    void refresh();

    int recordCount() const;       // raises on a closed table
    int visibleRowCount() const;   // 0 on a closed table; for views

    // Changing records.
    void append();
    void setFieldText(const QString &field, const QString &value);
    void setFieldInteger(const QString &field, qint64 value);
    void setFieldDate(const QString &field, const QDate &value);
    // Raises, changing nothing, when another writer deleted the record meanwhile (RecordGone),
    // or changed it since it was read: then the other writer's record shows with this change
    // still pending over it, so that posting again saves it and cancel() drops it.
    void post();
    void cancel();  // drops a pending change; the stored record shows again
    void remove();  // deletes the current record (RecordGone when already deleted), or discards a pending new one

    // The record the cursor stood on was deleted by another writer; the cursor has moved on.
    class RecordGone : public StoreError
    {
    public:
        using StoreError::StoreError;
    };

    // Stores a record unless one with the same value in `uniqueField` is there already, by one
    // statement; values are given as text, integer or date. Afterwards the current record stays
    // current, or the new record becomes current. True when stored.
    using FieldValue = std::pair<QString, QVariant>;
    enum class Then { StayOnCurrent, MoveToNew };
    bool insertIfAbsent(const QString &uniqueField, const QList<FieldValue> &values, Then then = Then::StayOnCurrent);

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

    // Field metadata and row access for views. The table's own key column, where it is not one
    // of the program's fields, is not among them.
    int fieldIndex(const QString &field) const; // case-insensitive, -1 when absent
    QStringList fieldNames() const { return m_fieldNames; }
    FieldKind fieldKind(int column) const { return m_fieldKinds.value(column, FieldKind::Text); }
    QVariant valueAt(int row, int column) const;
    static QString displayText(FieldKind kind, const QVariant &value);

    // How long a statement waits for a lock another program holds on the cursor's SQLite
    // database (its busy timeout); the connection is shared, so every cursor on it waits so long.
    // Nothing on a server.
    void setLockWait(std::chrono::milliseconds wait);

    // Why the open cursor's database was opened for reading only; nothing when it takes changes.
    std::optional<QString> readOnlyReason() const;
    // Raises, saying why, when the open cursor's database takes no changes.
    void requireWritable() const;

    // The SQLite file of the open cursor's database; empty on a server or when closed.
    QString sqliteFile() const;
    // Reads the table again and stands on the record with the table's key `key` (or, when it is
    // gone, on the one after it): a record stored over another connection shows, current.
    void refreshAt(qint64 key);

    // Test hook: runs after a new record is stored and before the cursor finds it again.
    static void setBeforeRepositioning(std::function<void()> hook);

signals:
    void currentChanged();  // another record became current, or the current one changed
    void contentReset();    // rows came or went: open, close, append, post, delete, filter, refresh
    void rowUpdated(int row);

private:
    enum class Missing { FirstRow, Following };

    void requireOpen() const;
    void requireRecord() const;
    int requireField(const QString &field) const;
    void attach();
    void detach();
    static void readFirstRows(const QList<TableCursor *> &cursors);
    void loadColumns(Database &db);
    void reloadAt(std::optional<qint64> key, Missing missing);
    void loadAt(std::optional<qint64> key, Missing missing);
    void showLoaded(TableRows::Loaded loaded, std::optional<qint64> key, Missing missing);
    void setCurrent(int row);
    void showRow(int row, const Row *stored);
    void beginChange();
    void setFieldVariant(int column, const QVariant &value);
    void postInsert();
    void postEdit();
    [[noreturn]] void recordWasGone(const StoreError &message);
    [[noreturn]] void recordWasChanged(const Row &stored);
    void savePending();
    void dropPending();
    std::pair<QStringList, QVariantList> modifiedValues() const;
    void applyFilter(const QString &text, bool on);

    QString m_tableName;
    QString m_location;
    const TableDef *m_def = nullptr;
    Database m_db;
    State m_state = State::Inactive;

    QStringList m_fieldNames;
    QVector<FieldKind> m_fieldKinds;
    std::unique_ptr<TableRows> m_rows;
    std::unique_ptr<RowCache> m_cache;

    int m_currentRow = -1;
    bool m_eof = true;
    std::optional<qint64> m_currentKey;
    QVector<QVariant> m_current;   // the stored current record
    QVector<QVariant> m_buffer;    // the record being edited or inserted
    QVector<bool> m_modified;

    QString m_filterText;
    bool m_filtered = false;
};
