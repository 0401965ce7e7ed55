#include "store/cursor/TableRows.h"

#include <algorithm>

namespace {
// Positions near the end are counted from the end, reading at most this many keys.
constexpr int NearEnd = 4096;
} // namespace

TableRows::TableRows(Database db, QString table, QString storedName, QString keyColumn, QStringList columns)
    : m_db(std::move(db))
    , m_table(std::move(table))
    , m_storedName(storedName)
    , m_keyName(keyColumn)
    , m_stored(Dialect::quoted(storedName))
    , m_key(Dialect::quoted(keyColumn))
    , m_columns(std::move(columns))
{
}

void TableRows::setFilter(std::optional<std::pair<QString, QVariant>> columnAndValue)
{
    m_filter = std::move(columnAndValue);
}

TableRows::Where TableRows::where(const QString &keyCondition, std::optional<qint64> key, bool bounded) const
{
    QStringList terms;
    Where result;
    // The place of a value: its number among the values bound so far.
    const auto bind = [&](const QVariant &value) {
        result.values << value;
        return QLatin1Char(' ') + m_db.dialect().placeholder(int(result.values.size()));
    };
    if (key)
        terms << m_key + keyCondition + bind(*key);
    if (bounded && m_upper)
        terms << m_key + QStringLiteral(" <=") + bind(*m_upper);
    if (!m_restriction.isEmpty())
        terms << m_restriction;
    if (m_filter)
        terms << Dialect::quoted(m_filter->first) + QStringLiteral(" =") + bind(m_filter->second);
    if (!terms.isEmpty())
        result.sql = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    return result;
}

QString TableRows::selectList() const
{
    QStringList list{m_key};
    for (const QString &column : m_columns)
        list << Dialect::quoted(column);
    return list.join(QLatin1Char(','));
}

void TableRows::takeBounds()
{
    m_upper.reset();
    const Where all = where();
    // A seat never reads the kept counts: they count every seat's rows.
    if (!m_filter && m_restriction.isEmpty() && !m_db.session().seat) {
        const QVariant kept = m_db.scalar(m_db.dialect().keptCountSql(), {m_table}, m_table);
        m_count = kept.isNull() ? m_db.scalar(QStringLiteral("SELECT count(*) FROM ") + m_stored, {}, m_table).toInt()
                                : kept.toInt();
        const QVariant upper = m_db.scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(m_key, m_stored), {}, m_table);
        if (!upper.isNull())
            m_upper = upper.toLongLong();
        return;
    }
    QSqlQuery query = m_db.runRepeatable(QStringLiteral("SELECT count(*), max(%1) FROM %2").arg(m_key, m_stored) + all.sql,
                               all.values, m_table);
    query.next();
    m_count = query.value(0).toInt();
    if (!query.value(1).isNull())
        m_upper = query.value(1).toLongLong();
}

QVector<Row> TableRows::readRows(QSqlQuery &query) const
{
    QVector<Row> rows;
    const int columns = m_columns.size();
    while (query.next()) {
        Row row{query.value(0).toLongLong(), QVector<QVariant>(columns)};
        for (int c = 0; c < columns; ++c)
            row.values[c] = query.value(c + 1);
        rows << row;
    }
    return rows;
}

QVector<Row> TableRows::after(std::optional<qint64> key, int limit) const
{
    const Where w = where(QStringLiteral(" >"), key);
    QSqlQuery query = m_db.runRepeatable(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT %5")
                                   .arg(selectList(), m_stored, w.sql, m_key).arg(limit),
                               w.values, m_table);
    return readRows(query);
}

QVector<Row> TableRows::before(std::optional<qint64> key, int limit) const
{
    const Where w = where(QStringLiteral(" <"), key);
    QSqlQuery query = m_db.runRepeatable(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 DESC LIMIT %5")
                                   .arg(selectList(), m_stored, w.sql, m_key).arg(limit),
                               w.values, m_table);
    QVector<Row> rows = readRows(query);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// The engine walks the key index; only the one key arrived at is returned.
std::optional<qint64> TableRows::walk(std::optional<qint64> key, int steps, bool forward) const
{
    const Where w = where(forward ? QStringLiteral(" >") : QStringLiteral(" <"), key);
    const QVariant found = m_db.scalar(QStringLiteral("SELECT %1(k) FROM (SELECT %2 AS k FROM %3%4 ORDER BY %2%5 LIMIT %6) AS walked")
                                           .arg(forward ? QStringLiteral("max") : QStringLiteral("min"), m_key, m_stored, w.sql,
                                                forward ? QString() : QStringLiteral(" DESC"))
                                           .arg(steps),
                                       w.values, m_table);
    return found.isNull() ? std::nullopt : std::optional<qint64>(found.toLongLong());
}

std::optional<qint64> TableRows::keyAfter(std::optional<qint64> key, int steps) const
{
    return walk(key, steps, true);
}

std::optional<qint64> TableRows::keyBefore(std::optional<qint64> key, int steps) const
{
    return walk(key, steps, false);
}

std::optional<Row> TableRows::byKey(qint64 key) const
{
    const Where w = where(QStringLiteral(" ="), key, false);
    QSqlQuery query = m_db.runRepeatable(QStringLiteral("SELECT %1 FROM %2%3").arg(selectList(), m_stored, w.sql), w.values, m_table);
    const QVector<Row> rows = readRows(query);
    return rows.isEmpty() ? std::nullopt : std::optional<Row>(rows.first());
}

int TableRows::positionOf(qint64 key) const
{
    const Where fromKey = where(QStringLiteral(" >="), key);
    const int atOrAfter = m_db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1%2 LIMIT %3) AS tail")
                                          .arg(m_stored, fromKey.sql)
                                          .arg(NearEnd),
                                      fromKey.values, m_table)
                              .toInt();
    if (atOrAfter < NearEnd)
        return m_count - atOrAfter;
    const Where beforeKey = where(QStringLiteral(" <"), key);
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM %1%2").arg(m_stored, beforeKey.sql), beforeKey.values, m_table).toInt();
}

qint64 TableRows::insert(const QStringList &columns, const QVariantList &values)
{
    const Dialect &dialect = m_db.dialect();
    QSqlQuery query = m_db.run(dialect.insertSql(m_storedName, m_keyName, columns),
                               values, m_table);
    if (dialect.insertYieldsKey() && query.next())
        return query.value(0).toLongLong();
    return query.lastInsertId().toLongLong();
}

bool TableRows::insertIfAbsent(const QStringList &columns, const QVariantList &values, const QString &uniqueColumn)
{
    // Sent again after a reconnection it still stores the record once.
    QSqlQuery query = m_db.runRepeatable(m_db.dialect().insertIfAbsentSql(m_storedName, columns, uniqueColumn),
                               values, m_table);
    return query.numRowsAffected() > 0;
}

int TableRows::update(qint64 key, const QStringList &columns, const QVariantList &values)
{
    QStringList assignments;
    for (const QString &column : columns)
        assignments << Dialect::quoted(column) + QStringLiteral(" = ") + m_db.dialect().placeholder(int(assignments.size()) + 1);
    QSqlQuery query = m_db.run(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = %4")
                                   .arg(m_stored, assignments.join(QLatin1Char(',')), m_key,
                                        m_db.dialect().placeholder(int(columns.size()) + 1)),
                               values + QVariantList{key}, m_table);
    return query.numRowsAffected();
}

int TableRows::remove(qint64 key)
{
    QSqlQuery query = m_db.run(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(m_stored, m_key, m_db.dialect().placeholder(1)),
                               {key}, m_table);
    return query.numRowsAffected();
}
