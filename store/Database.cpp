#include "store/Database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

#include <algorithm>

namespace {

// Reads, and inserts that skip a record already there, give the same outcome when repeated.
bool isSafeToRepeat(const QString &sql)
{
    return sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
           || sql.contains(QLatin1String(" DO NOTHING"), Qt::CaseInsensitive);
}

// A statement without values runs as it is: a server prepares only plain queries, not settings
// or transaction control, and one round trip is enough.
bool attempt(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (values.isEmpty())
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

// The statement with each "?" outside quotes replaced by its value as the driver writes it.
QString inlined(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QString result;
    result.reserve(sql.size() + 16 * values.size());
    QChar quote; // the quote the text is inside, or none
    int next = 0;
    for (const QChar c : sql) {
        if (quote.isNull() && (c == QLatin1Char('\'') || c == QLatin1Char('"')))
            quote = c;
        else if (c == quote)
            quote = QChar();
        if (c != QLatin1Char('?') || !quote.isNull() || next >= values.size()) {
            result += c;
            continue;
        }
        const QVariant &value = values[next++];
        QSqlField field(QString(), value.metaType());
        field.setValue(value);
        result += db.driver()->formatValue(field);
    }
    return result;
}

} // namespace

Database::Database(const QSqlDatabase &connection, const QString &location)
    : m_connection(connection)
    , m_dialect(&Dialect::of(connection))
    , m_location(location)
{
}

bool Database::reconnect() const
{
    QSqlDatabase connection = m_connection;
    connection.close();
    if (!connection.open())
        return false;
    m_session->snapshots = 0;
    QSqlQuery query(connection);
    for (const Dialect::Setting &setting : m_dialect->durabilitySettings())
        if (!query.exec(setting.set))
            return false;
    return true;
}

QSqlQuery Database::run(const QString &sql, const QVariantList &values, const QString &table, StoreError::Moment moment) const
{
    return execute(sql, values, table, moment, isSafeToRepeat(sql));
}

QSqlQuery Database::runRepeatable(const QString &sql, const QVariantList &values, const QString &table,
                                  StoreError::Moment moment) const
{
    return execute(sql, values, table, moment, true);
}

QSqlQuery Database::execute(const QString &sql, const QVariantList &values, const QString &table,
                            StoreError::Moment moment, bool mayRepeat) const
{
    // A reconnection that failed earlier (the server was down) is tried again first.
    if (m_session->reconnects && !m_connection.isOpen() && !reconnect())
        failToReconnect(table, moment);
    if (m_dialect->inlinesValues() && !values.isEmpty())
        return execute(inlined(m_connection, sql, values), {}, table, moment, mayRepeat);
    QSqlQuery query(m_connection);
    query.setForwardOnly(true);
    if (attempt(query, sql, values))
        return query;
    const QSqlError error = query.lastError();
    if (!m_session->reconnects || m_dialect->classify(error) != StoreError::Cause::ConnectionLost)
        fail(error, table, moment);
    const bool retry = mayRepeat && m_session->snapshots == 0;
    if (!reconnect())
        failToReconnect(table, moment);
    if (!retry)
        fail(error, table, moment);
    QSqlQuery again(m_connection);
    again.setForwardOnly(true);
    if (!attempt(again, sql, values))
        fail(again.lastError(), table, moment);
    return again;
}

QVariant Database::scalar(const QString &sql, const QVariantList &values, const QString &table) const
{
    QSqlQuery query = run(sql, values, table);
    return query.next() ? query.value(0) : QVariant();
}

void Database::fail(const QSqlError &error, const QString &table, StoreError::Moment moment) const
{
    const QString detail = m_dialect->explain(error);
    if (table.isEmpty())
        throw StoreError::database(detail);
    throw StoreError::fault(m_dialect->classify(error), moment, table, m_location, detail);
}

// The connection cannot be opened again: why not is the cause the user needs (the server is
// stopped, refuses the user...), not the failure of the statement that found it gone.
void Database::failToReconnect(const QString &table, StoreError::Moment moment) const
{
    const QSqlError error = m_connection.lastError();
    const StoreError::Cause cause = m_dialect->classify(error);
    throw StoreError::fault(cause == StoreError::Cause::Other ? StoreError::Cause::ConnectionLost : cause, moment,
                            table.isEmpty() ? QStringLiteral("?") : table, m_location, m_dialect->explain(error));
}

Database::Snapshot::Snapshot(Database &db)
    : m_db(db)
{
    // Inside a transaction already (an upgrade, a delivery) the queries share that one.
    if (m_db.m_session->reconnects && !m_db.m_connection.isOpen() && !m_db.reconnect())
        return;
    QSqlQuery query(m_db.m_connection);
    for (const QString &sql : m_db.dialect().beginSnapshotSql()) {
        if (query.exec(sql))
            continue;
        // A server that dropped the connection: open it again and begin there.
        if (!m_db.m_session->reconnects || m_db.dialect().classify(query.lastError()) != StoreError::Cause::ConnectionLost
            || !m_db.reconnect() || !QSqlQuery(m_db.m_connection).exec(sql))
            return;
    }
    m_begun = true;
    ++m_db.m_session->snapshots;
}

Database::Snapshot::~Snapshot()
{
    if (!m_begun)
        return;
    m_db.m_session->snapshots = std::max(0, m_db.m_session->snapshots - 1);
    QSqlQuery(m_db.m_connection).exec(m_db.dialect().endSnapshotSql());
}
