#pragma once

#include "store/cursor/RowCache.h"
#include "store/database/Database.h"

#include <QStringList>

#include <optional>

// The SQL that reads one table for a cursor: rows in key order from either end, single records
// by key, the number of rows and the position of a key. A filter (one column equal to a value)
// narrows every read. The rows seen are fixed by bounds(): rows another writer adds later stay
// out of view until the next bounds(), so positions counted from the end do not shift.
class TableRows final : public RowSource
{
public:
    TableRows(Database db, QString table, QString storedName, QString keyColumn, QStringList columns);

    void setFilter(std::optional<std::pair<QString, QVariant>> columnAndValue);
    bool isFiltered() const { return m_filter.has_value(); }
    // A condition every read carries whatever the filter (an SQL term, or empty).
    void restrictTo(const QString &condition) { m_restriction = condition; }

    // Takes the number of rows and the highest key; run inside a snapshot with positionOf().
    void takeBounds();
    int count() const { return m_count; }

    // Everything a cursor needs to show the table around a record, read by one statement (one
    // state of the data): the bounds (as takeBounds), the position of the first row whose key is
    // >= `key` (0 without a key), and the block of rows holding that position, from its start.
    struct Loaded
    {
        int position = 0;
        int blockStart = 0;
        QVector<Row> block;
    };
    Loaded load(std::optional<qint64> key, int blockSize);
    // The same in two halves, for reads sent together with others: the statement, then its rows.
    struct Read // SQL with the values of its places
    {
        QString sql;
        QVariantList values;
    };
    Read loadRead(std::optional<qint64> key, int blockSize) const;
    Loaded takeLoaded(QSqlQuery &query);

    QVector<Row> after(std::optional<qint64> key, int limit) const override;
    QVector<Row> before(std::optional<qint64> key, int limit) const override;
    std::optional<qint64> keyAfter(std::optional<qint64> key, int steps) const override;
    std::optional<qint64> keyBefore(std::optional<qint64> key, int steps) const override;

    std::optional<Row> byKey(qint64 key) const;  // the record, when it exists and passes the filter
    // The position of the first row whose key is >= key; `formerPosition`, where the record stood
    // before (-1: unknown), tells which end it is likely nearer.
    int positionOf(qint64 key, int formerPosition = -1) const;

    // Changes by key; each returns how many records it reached (0 or 1).
    qint64 insert(const QStringList &columns, const QVariantList &values);
    // The new record's key, or nothing when a record with the same value in `uniqueColumn` is there.
    std::optional<qint64> insertIfAbsent(const QStringList &columns, const QVariantList &values, const QString &uniqueColumn);
    int update(qint64 key, const QStringList &columns, const QVariantList &values);
    int remove(qint64 key);

    Database &database() { return m_db; }

private:
    using Where = Read; // a condition with its values
    Where where(const QString &keyCondition = {}, std::optional<qint64> key = {}, bool bounded = true,
                QVariantList bound = {}) const;
    bool countIsKept() const;
    QString countSql(QVariantList &values) const;
    static QString selectList(const QString &key, const QStringList &columns);
    QVector<Row> readRows(const QString &sql, const QVariantList &values) const;
    std::optional<qint64> walk(std::optional<qint64> key, int steps, bool forward) const;

    Database m_db;
    QString m_table;   // for messages and the kept count
    QString m_storedName; // as stored
    QString m_keyName;
    QString m_stored;     // the two above, quoted
    QString m_key;
    QStringList m_columns;
    QString m_selectList; // the key, then the columns
    std::optional<std::pair<QString, QVariant>> m_filter;
    QString m_restriction;
    int m_count = 0;
    std::optional<qint64> m_upper;
};
