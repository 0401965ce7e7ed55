#include "store/transfer/ServerResultReader.h"

#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/database/Dialect.h"
#include "store/transfer/FollowUpColumns.h"

#include <QAtomicInteger>
#include <QDate>
#include <QSqlError>

namespace {

QString uniqueConnectionName()
{
    static QAtomicInteger<quint64> serial;
    return QStringLiteral("ustoyan-server-results:%1").arg(++serial);
}

QString q(const QString &identifier)
{
    return Dialect::quoted(identifier);
}

} // namespace

ServerResultReader::ServerResultReader(const QString &folder, const QStringList &fields, const ResultFilter &filter)
    : m_connection(folder, uniqueConnectionName())
    , m_filter(filter)
    , m_rows(m_connection.database())
    , m_fieldCount(static_cast<int>(fields.size()))
    , m_values(fields.size())
    , m_texts(fields.size())
{
    beginSnapshot();
    const QStringList stored = storedColumns(folder);
    const bool followUpKept = hasFollowUpTable();
    for (const QString &field : fields) {
        const std::optional<QString> followUp = FollowUpColumns::expression(field, q(m_table));
        if (stored.contains(field))
            m_selected << q(field);
        else
            m_selected << (followUp && followUpKept ? *followUp : QStringLiteral("NULL"));
    }
    const QString key = q(ResultField::NN);
    // The record number follows the fields: where the next chunk starts; its value follows the filter's.
    const QString where = whereClause();
    const QString after = Dialect::of(m_connection.database()).placeholder(m_filterValues + 1);
    m_rows = statement(QStringLiteral("SELECT %1, %2 FROM %3%4 AND %2 > %5 ORDER BY %2 LIMIT %6")
                           .arg(m_selected.join(QLatin1String(", ")), key, q(m_table), where, after)
                           .arg(ChunkRows));
}

ServerResultReader::~ServerResultReader()
{
    m_rows.finish();
    QSqlQuery(m_connection.database()).exec(QStringLiteral("ROLLBACK")); // the snapshot only read
}

void ServerResultReader::beginSnapshot()
{
    for (const QString &sql : Dialect::of(m_connection.database()).beginSnapshotSql()) {
        QSqlQuery begin(m_connection.database());
        if (!begin.exec(sql))
            throw StoreError::database(begin.lastError().text());
    }
}

// Whether the server keeps the follow-up table (servers of earlier versions do not).
bool ServerResultReader::hasFollowUpTable()
{
    QSqlQuery lookup = statement(Dialect::of(m_connection.database()).tableLookupSql());
    lookup.bindValue(0, QString(Tables::FollowUp));
    run(lookup);
    return lookup.next();
}

// The result table's columns as the server names them; the table must be there.
QStringList ServerResultReader::storedColumns(const QString &folder)
{
    const Dialect &dialect = Dialect::of(m_connection.database());
    QSqlQuery lookup = statement(dialect.tableLookupSql());
    lookup.bindValue(0, Tables::Results);
    run(lookup);
    if (!lookup.next())
        throw StoreError(QStringLiteral("Папка «%1» не является папкой данных: на сервере «%2» нет таблицы результатов «%3».")
                             .arg(folder, m_connection.settings().displayName(), Tables::Results));
    m_table = lookup.value(0).toString();
    QSqlQuery columns = statement(dialect.columnsSql());
    columns.bindValue(0, m_table);
    run(columns);
    QStringList stored;
    while (columns.next())
        stored << columns.value(0).toString();
    return stored;
}

// The filter's conditions, its values in the places from the first on, in bindFilter()'s order.
QString ServerResultReader::whereClause()
{
    const Dialect &dialect = Dialect::of(m_connection.database());
    int place = 0;
    const auto next = [&] { return dialect.placeholder(++place); };
    QStringList conditions{QStringLiteral("TRUE")};
    if (m_filter.from)
        conditions << QStringLiteral("%1 >= %2").arg(q(ResultField::DAT), next());
    if (m_filter.to)
        conditions << QStringLiteral("%1 <= %2").arg(q(ResultField::DAT), next());
    if (m_filter.unit)
        conditions << QStringLiteral("%1 = %2").arg(q(ResultField::CH), next());
    // Compared as a text, as the grid's filter compares: a number field never raises a type error.
    if (m_filter.fieldEquals)
        conditions << QStringLiteral("%1::text = %2").arg(q(m_filter.fieldEquals->field), next());
    m_filterValues = place;
    return QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND "));
}

QSqlQuery ServerResultReader::statement(const QString &sql)
{
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StoreError::database(query.lastError().text());
    return query;
}

// The filter's values in the order whereClause() names them; returns how many.
int ServerResultReader::bindFilter(QSqlQuery &query) const
{
    int index = 0;
    if (m_filter.from)
        query.bindValue(index++, m_filter.from->toString(Qt::ISODate));
    if (m_filter.to)
        query.bindValue(index++, m_filter.to->toString(Qt::ISODate));
    if (m_filter.unit)
        query.bindValue(index++, *m_filter.unit);
    if (m_filter.fieldEquals)
        query.bindValue(index++, m_filter.fieldEquals->value);
    return index;
}

// A failure in the store's own wording for its cause (a lost connection, no right...), on one
// line: libpq's texts run over several.
void ServerResultReader::run(QSqlQuery &query)
{
    if (query.exec())
        return;
    const QSqlError error = query.lastError();
    const Dialect &dialect = Dialect::of(m_connection.database());
    throw StoreError::fault(dialect.classify(error), StoreError::Moment::Using, Tables::Results,
                            m_connection.settings().displayName(), dialect.explain(error).simplified());
}

qint64 ServerResultReader::count()
{
    QSqlQuery query = statement(QStringLiteral("SELECT count(*) FROM %1%2").arg(q(m_table), whereClause()));
    bindFilter(query);
    run(query);
    return query.next() ? query.value(0).toLongLong() : 0;
}

// Asked before the first chunk: the connection streams one statement at a time.
ResultSource::Extent ServerResultReader::extent(const std::vector<int> &fields)
{
    QStringList measures{QStringLiteral("count(*)")};
    for (const int field : fields)
        measures << QStringLiteral("coalesce(max(octet_length((%1)::text)), 0)").arg(m_selected.at(field));
    QSqlQuery query = statement(QStringLiteral("SELECT %1 FROM %2%3").arg(measures.join(QLatin1String(", ")), q(m_table), whereClause()));
    bindFilter(query);
    run(query);
    Extent extent;
    if (query.next()) {
        extent.rows = query.value(0).toLongLong();
        for (int i = 1; i <= static_cast<int>(fields.size()); ++i)
            extent.longest.push_back(query.value(i).toLongLong());
    }
    return extent;
}

void ServerResultReader::startChunk()
{
    m_rows.bindValue(bindFilter(m_rows), m_lastKey);
    run(m_rows);
    m_reading = true;
    m_rowsInChunk = 0;
}

// The driver streams a forward-only query's rows, and any other statement on the connection
// would drop the rest: a chunk is started only here, and ended before the hook runs.
bool ServerResultReader::next()
{
    while (!m_finished) {
        if (!m_reading)
            startChunk();
        if (m_rows.next()) {
            ++m_rowsInChunk;
            takeRow();
            return true;
        }
        m_rows.finish();
        m_reading = false;
        m_finished = m_rowsInChunk < ChunkRows || !goOnAfterChunk();
    }
    return false;
}

// The row's values as the SQLite file yields them: numbers as numbers, a date as its
// yyyy-MM-dd text, every other value as UTF-8 text.
void ServerResultReader::takeRow()
{
    for (int i = 0; i < m_fieldCount; ++i) {
        const QVariant stored = m_rows.value(i);
        StoredValue &value = m_values[static_cast<std::size_t>(i)];
        value = StoredValue{};
        if (stored.isNull())
            continue;
        switch (stored.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: // the driver's reading of a bigint that is not negative
        case QMetaType::Short:
            value.type = StoredValue::Type::Integer;
            value.integer = stored.toLongLong();
            break;
        case QMetaType::Double:
            value.type = StoredValue::Type::Real;
            value.real = stored.toDouble();
            break;
        default: {
            QByteArray &text = m_texts[static_cast<std::size_t>(i)];
            text = stored.typeId() == QMetaType::QDate ? stored.toDate().toString(Qt::ISODate).toUtf8() : stored.toString().toUtf8();
            value.type = StoredValue::Type::Text;
            value.text = QByteArrayView(text.constData(), text.size());
            break;
        }
        }
    }
    m_lastKey = m_rows.value(m_fieldCount).toLongLong();
}
