#include "ResultReader.h"

#include "Fields.h"
#include "SqliteCatalog.h"
#include "StoreError.h"

#include <QSqlError>

ResultReader::ResultReader(QSqlDatabase &db, const QStringList &fields, const ResultFilter &filter)
    : m_db(db)
    , m_filter(filter)
{
    const QStringList stored = SqliteCatalog::columns(m_db, Tables::Results);
    QStringList selected;
    for (const QString &field : fields) {
        const bool present = stored.contains(field, Qt::CaseInsensitive);
        selected << (present ? SqliteCatalog::quoted(field) : QStringLiteral("NULL"));
    }
    m_selectSql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                      .arg(selected.join(QLatin1String(", ")), SqliteCatalog::quoted(Tables::Results), whereClause(),
                           SqliteCatalog::quoted(ResultField::NN));
}

QString ResultReader::whereClause() const
{
    // Dates are stored as yyyy-MM-dd text, so text comparison orders them.
    QStringList conditions;
    if (m_filter.from)
        conditions << QStringLiteral("%1 >= ?").arg(SqliteCatalog::quoted(ResultField::DAT));
    if (m_filter.to)
        conditions << QStringLiteral("%1 <= ?").arg(SqliteCatalog::quoted(ResultField::DAT));
    if (m_filter.unit)
        conditions << QStringLiteral("%1 = ?").arg(SqliteCatalog::quoted(ResultField::CH));
    return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND "));
}

void ResultReader::bindFilter(QSqlQuery &query) const
{
    if (m_filter.from)
        query.addBindValue(m_filter.from->toString(Qt::ISODate));
    if (m_filter.to)
        query.addBindValue(m_filter.to->toString(Qt::ISODate));
    if (m_filter.unit)
        query.addBindValue(*m_filter.unit);
}

QSqlQuery ResultReader::prepared(const QString &sql) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StoreError::database(query.lastError().text());
    bindFilter(query);
    if (!query.exec())
        throw StoreError::database(query.lastError().text());
    return query;
}

qint64 ResultReader::count()
{
    QSqlQuery query = prepared(QStringLiteral("SELECT count(*) FROM %1%2")
                                   .arg(SqliteCatalog::quoted(Tables::Results), whereClause()));
    return query.next() ? query.value(0).toLongLong() : 0;
}

bool ResultReader::next()
{
    if (!m_started) {
        m_query = prepared(m_selectSql);
        m_started = true;
    }
    if (m_query.next())
        return true;
    if (m_query.lastError().isValid())
        throw StoreError::database(m_query.lastError().text());
    return false;
}
