#include "Database.h"

#include <QSqlError>

Database::Database(const QSqlDatabase &connection, const QString &location)
    : m_connection(connection)
    , m_dialect(&Dialect::of(connection))
    , m_location(location)
{
}

QSqlQuery Database::run(const QString &sql, const QVariantList &values, const QString &table, StoreError::Moment moment) const
{
    QSqlQuery query(m_connection);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(query.lastError(), table, moment);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(query.lastError(), table, moment);
    return query;
}

QVariant Database::scalar(const QString &sql, const QVariantList &values, const QString &table) const
{
    QSqlQuery query = run(sql, values, table);
    return query.next() ? query.value(0) : QVariant();
}

void Database::fail(const QSqlError &error, const QString &table, StoreError::Moment moment) const
{
    const QString detail = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    if (table.isEmpty())
        throw StoreError::database(detail);
    throw StoreError::fault(m_dialect->classify(error), moment, table, m_location, detail);
}

Database::Snapshot::Snapshot(Database &db)
    : m_db(db)
{
    // Inside a transaction already (an upgrade, a delivery) the queries share that one.
    QSqlQuery query(m_db.m_connection);
    for (const QString &sql : m_db.dialect().beginSnapshotSql())
        if (!query.exec(sql))
            return;
    m_begun = true;
}

Database::Snapshot::~Snapshot()
{
    if (m_begun)
        QSqlQuery(m_db.m_connection).exec(m_db.dialect().endSnapshotSql());
}
