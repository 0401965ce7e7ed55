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
    , m_selectList(selectList(m_key, m_columns))
{
}

// m_count and m_upper still describe the former filter until takeBounds() or load() runs again,
// and positionOf() would subtract from the wrong count.
void TableRows::setFilter(std::optional<std::pair<QString, QVariant>> columnAndValue)
{
    m_filter = std::move(columnAndValue);
}

// `bound` holds the values of the SQL that comes earlier in the same statement, and numbering goes
// on from there: with one value bound, key 50 and upper bound 90, the terms take places 2 and 3
// and the values end in 50, 90. A missing key drops keyCondition too, and with no terms the SQL is
// empty.
TableRows::Where TableRows::where(const QString &keyCondition, std::optional<qint64> key, bool bounded,
                                  QVariantList bound) const
{
    QStringList terms;
    Where result;
    result.values = std::move(bound); // values placed before these terms
    // The place of a value: its number among the values bound so far.
    const auto bind = [&](const QVariant &value) {
        result.values << value;
        return QLatin1Char(' ') + m_db.dialect().placeholder(int(result.values.size()));
    };
    if (key)
        terms << m_key + keyCondition + bind(*key);
    if (bounded && m_upper)
        terms << m_key + QStringLiteral(" <=") + bind(*m_upper);
    // Added as it stands: a condition with OR at its top level has to bring its own parentheses,
    // and it cannot bind values.
    if (!m_restriction.isEmpty())
        terms << m_restriction;
    if (m_filter)
        terms << Dialect::quoted(m_filter->first) + QStringLiteral(" =") + bind(m_filter->second);
    if (!terms.isEmpty())
        result.sql = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    return result;
}

QString TableRows::selectList(const QString &key, const QStringList &columns)
{
    QStringList list{key};
    for (const QString &column : columns)
        list << Dialect::quoted(column);
    return list.join(QLatin1Char(','));
}

// The kept count answers for every row of the table; a seat never reads it, since it counts every
// seat's rows.
bool TableRows::countIsKept() const
{
    return !m_filter && m_restriction.isEmpty() && !m_db.session().seat;
}

void TableRows::takeBounds()
{
    m_upper.reset();
    const Where all = where();
    if (countIsKept()) {
        const Database::Rows bounds = m_db.rows(
            QStringLiteral("SELECT (%1), (SELECT max(%2) FROM %3)").arg(m_db.dialect().keptCountSql(), m_key, m_stored), {m_table},
            m_table);
        const QVariant kept = bounds.value(0).value(0);
        m_count = kept.isNull() ? m_db.scalar(QStringLiteral("SELECT count(*) FROM ") + m_stored, {}, m_table).toInt()
                                : kept.toInt();
        const QVariant upper = bounds.value(0).value(1);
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

// The number of rows as a scalar expression: the kept count where nothing narrows the reads
// (counted when none is kept), else counted.
QString TableRows::countSql(QVariantList &values) const
{
    const Where all = where({}, {}, false, values);
    values = all.values;
    const QString counted = QStringLiteral("(SELECT count(*) FROM %1%2)").arg(m_stored, all.sql);
    if (!countIsKept())
        return counted;
    // The table's own name is written in, as it is no value: a table's first read then has no values
    // and can go together with others.
    QString kept = m_db.dialect().keptCountSql();
    kept.replace(m_db.dialect().placeholder(1), Dialect::literal(m_table));
    return QStringLiteral("coalesce((%1), %2)").arg(kept, counted);
}

// Read at once where a round trip costs more than the work: the bounds, the position and the
// rows of its block. Rows are placed by counting from the key, never by skipping rows.
TableRows::Loaded TableRows::load(std::optional<qint64> key, int blockSize)
{
    const Read read = loadRead(key, blockSize);
    QSqlQuery query = m_db.runRepeatable(read.sql, read.values, m_table);
    return takeLoaded(query);
}

TableRows::Read TableRows::loadRead(std::optional<qint64> key, int blockSize) const
{
    QVariantList values;
    const QString count = countSql(values);
    const Where all = where({}, {}, false, values);
    values = all.values;
    QString sql = QStringLiteral("WITH bounds AS (SELECT %1 AS n, (SELECT max(%2) FROM %3%4) AS up), ")
                      .arg(count, m_key, m_stored, all.sql);
    if (key) {
        const Where tail = where(QStringLiteral(" >="), key, false, values);
        const Where head = where(QStringLiteral(" <"), key, false, tail.values);
        const Where below = where(QStringLiteral(" <"), key, false, head.values);
        const Where from = where(QStringLiteral(" >="), key, false, below.values);
        values = from.values;
        sql += QStringLiteral("tail AS (SELECT count(*) AS t FROM (SELECT 1 FROM %1%2 LIMIT %3) AS x), "
                              "place AS (SELECT n, up, CASE WHEN t < %3 THEN n - t ELSE (SELECT count(*) FROM %1%4) END AS pos "
                              "FROM bounds, tail), ")
                   .arg(m_stored, tail.sql)
                   .arg(NearEnd)
                   .arg(head.sql);
        sql += QStringLiteral("block AS (SELECT n, up, pos, (greatest(least(pos, n - 1), 0) / %1) * %1 AS first FROM place), "
                              "shown AS ((SELECT %2 FROM %3%4 ORDER BY %5 DESC LIMIT (SELECT pos - first FROM block)) UNION ALL "
                              "(SELECT %2 FROM %3%6 ORDER BY %5 LIMIT (SELECT least(first + %1, n) - pos FROM block))) ")
                   .arg(blockSize)
                   .arg(m_selectList, m_stored, below.sql, m_key, from.sql);
    } else {
        sql += QStringLiteral("block AS (SELECT n, up, 0 AS pos, 0 AS first FROM bounds), "
                              "shown AS (SELECT %1 FROM %2%3 ORDER BY %4 LIMIT %5) ")
                   .arg(m_selectList, m_stored, all.sql, m_key)
                   .arg(blockSize);
    }
    // The key leads the rows' columns (the fifth of the result); a key that is a field too comes twice.
    sql += QStringLiteral("SELECT block.n, block.up, block.pos, block.first, shown.* FROM block LEFT JOIN shown ON true ORDER BY 5");
    return {sql, values};
}

TableRows::Loaded TableRows::takeLoaded(QSqlQuery &query)
{
    m_upper.reset();
    Loaded loaded;
    const int columns = m_columns.size();
    bool first = true;
    while (query.next()) {
        if (first) {
            m_count = query.value(0).toInt();
            if (!query.value(1).isNull())
                m_upper = query.value(1).toLongLong();
            loaded.position = query.value(2).toInt();
            loaded.blockStart = query.value(3).toInt();
            first = false;
        }
        if (query.value(4).isNull())
            continue; // no rows at all: the one line of the bounds
        Row row{query.value(4).toLongLong(), QVector<QVariant>(columns)};
        for (int c = 0; c < columns; ++c)
            row.values[c] = query.value(c + 5);
        loaded.block << row;
    }
    return loaded;
}

// Rows of the select list: the key, then the columns.
QVector<Row> TableRows::readRows(const QString &sql, const QVariantList &values) const
{
    QVector<Row> rows;
    for (QVector<QVariant> &read : m_db.rows(sql, values, m_table)) {
        const qint64 key = read.front().toLongLong();
        read.removeFirst();
        rows << Row{key, std::move(read)};
    }
    return rows;
}

QVector<Row> TableRows::after(std::optional<qint64> key, int limit) const
{
    const Where w = where(QStringLiteral(" >"), key);
    return readRows(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT %5").arg(m_selectList, m_stored, w.sql, m_key).arg(limit),
                    w.values);
}

QVector<Row> TableRows::before(std::optional<qint64> key, int limit) const
{
    const Where w = where(QStringLiteral(" <"), key);
    QVector<Row> rows = readRows(
        QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 DESC LIMIT %5").arg(m_selectList, m_stored, w.sql, m_key).arg(limit), w.values);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

// The engine walks the key index; only the one key arrived at is returned.
std::optional<qint64> TableRows::walk(std::optional<qint64> key, int steps, bool forward) const
{
    const Where w = where(forward ? QStringLiteral(" >") : QStringLiteral(" <"), key);
    // The inner query lists the keys passed, and max() or min() picks the farthest. Over keys 10,
    // 20, 30, two steps forward from 10 give 30; five steps give 30 as well. The result is empty
    // only when no row lies that way.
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
    const QVector<Row> rows = readRows(QStringLiteral("SELECT %1 FROM %2%3").arg(m_selectList, m_stored, w.sql), w.values);
    return rows.isEmpty() ? std::nullopt : std::optional<Row>(rows.first());
}

// Rows are counted from the nearer end, reading at most NearEnd keys there: from the start when
// the record stood near it before, else from the end (a new record is last).
int TableRows::positionOf(qint64 key, int formerPosition) const
{
    const Where beforeKey = where(QStringLiteral(" <"), key);
    const auto countedUpTo = [&](const Where &rows) {
        return m_db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1%2 LIMIT %3) AS counted")
                               .arg(m_stored, rows.sql)
                               .arg(NearEnd),
                           rows.values, m_table)
            .toInt();
    };
    if (formerPosition >= 0 && formerPosition < NearEnd) {
        if (const int before = countedUpTo(beforeKey); before < NearEnd)
            return before;
    }
    if (const int atOrAfter = countedUpTo(where(QStringLiteral(" >="), key)); atOrAfter < NearEnd)
        return m_count - atOrAfter;
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM %1%2").arg(m_stored, beforeKey.sql), beforeKey.values, m_table).toInt();
}

// Uses run(), which does not resend after a lost connection: the server may have stored the record
// already, and a second insert could store it twice. Returns the new key.
qint64 TableRows::insert(const QStringList &columns, const QVariantList &values)
{
    const Dialect &dialect = m_db.dialect();
    QSqlQuery query = m_db.run(dialect.insertSql(m_storedName, m_keyName, columns),
                               values, m_table);
    if (dialect.insertYieldsKey() && query.next())
        return query.value(0).toLongLong();
    return query.lastInsertId().toLongLong();
}

std::optional<qint64> TableRows::insertIfAbsent(const QStringList &columns, const QVariantList &values,
                                                const QString &uniqueColumn)
{
    // One statement, one round trip, giving the new key; sent again after a reconnection it still
    // stores the record once.
    const QString sql = m_db.dialect().insertIfAbsentSql(m_storedName, columns, uniqueColumn) + QStringLiteral(" RETURNING ") + m_key;
    const Database::Rows inserted = m_db.rows(sql, values, m_table);
    if (inserted.isEmpty() || inserted.front().isEmpty())
        return std::nullopt;
    return inserted.front().front().toLongLong();
}

// The key alone selects the record, whatever the filter, m_restriction or m_upper. `columns` must
// not be empty, and `values` must match it in number and order.
int TableRows::update(qint64 key, const QStringList &columns, const QVariantList &values)
{
    QStringList assignments;
    // The list's size before each append gives the place: two columns take 1 and 2, and the key
    // takes 3.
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
