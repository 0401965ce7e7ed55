/*
 * Sends SQL over one connection, through ServerStatement for a server and Qt's driver or
 * SqliteRows for SQLite, and raises failures as StoreError. run and runRepeatable meet in execute,
 * which reopens a dropped connection and decides whether the statement may go again; scalar,
 * describe and hasTable build on these paths. Copies of a Database share one Session, so a
 * catalogue read or a snapshot counted through one copy is seen by the others. Snapshot raises the
 * count that execute and readTogether consult before they repeat or group statements.
 */
#include "store/database/Database.h"

#include "store/database/SqliteRows.h"
#include "store/database/server/ServerStatement.h"

#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>

namespace {

// A server's statements go through libpq with their values as parameters, in one round trip;
// SQLite's through Qt's driver, prepared and bound. A statement without values runs as it is.
bool attempt(const QSqlDatabase &db, QSqlQuery &query, QSqlError &error, const QString &sql, const QVariantList &values)
{
    if (ServerStatement::applies(db))
        return ServerStatement::run(db, sql, values, query, error);
    query = QSqlQuery(db);
    // Has to be set before the query is prepared or executed. Values are then bound by position,
    // so their order must follow the placeholders' numbers.
    query.setForwardOnly(true);
    bool done = false;
    if (values.isEmpty()) {
        done = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const QVariant &value : values)
            query.addBindValue(value);
        done = query.exec();
    }
    // A failed prepare leaves done false as well, so its error is picked up here just like one
    // from exec.
    if (!done)
        error = query.lastError();
    return done;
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
    // The copy is a handle to the same underlying connection, so closing and opening it here acts
    // on m_connection too, although the method is const.
    QSqlDatabase connection = m_connection;
    connection.close();
    if (!connection.open())
        return false;
    // Transactions end with the old connection, so snapshots counted on it no longer exist. A
    // count left above zero would keep execute from repeating statements.
    m_session->snapshots = 0;
    QSqlQuery query(connection);
    // These settings belong to the connection and not to the database, so a new connection starts
    // without them.
    for (const Dialect::Setting &setting : m_dialect->durabilitySettings())
        if (!query.exec(setting.set))
            return false;
    QSqlError error;
    return m_session->settingsAfterOpening.isEmpty()
           || attempt(connection, query, error, m_session->settingsAfterOpening, {});
}

QSqlQuery Database::run(const QString &sql, const QVariantList &values, const QString &table, StoreError::Moment moment) const
{
    return execute(sql, values, table, moment, false);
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
    QSqlQuery query;
    QSqlError error;
    if (attempt(m_connection, query, error, sql, values))
        return query;
    if (!m_session->reconnects || m_dialect->classify(error) != StoreError::Cause::ConnectionLost)
        fail(error, table, moment);
    // Decided before reconnecting, because reconnect sets the count to 0. With one snapshot open,
    // a later check would read 0 and repeat the read outside the state its neighbours saw.
    const bool retry = mayRepeat && m_session->snapshots == 0;
    if (!reconnect())
        failToReconnect(table, moment);
    // The connection is usable again for the next statement, but this one is reported with its
    // original error, since it may already have taken effect.
    if (!retry)
        fail(error, table, moment);
    // Sent again once only; a second failure is raised whatever its cause.
    QSqlError again;
    if (!attempt(m_connection, query, again, sql, values))
        fail(again, table, moment);
    return query;
}

Database::Rows Database::rows(const QString &sql, const QVariantList &values, const QString &table) const
{
    Rows rows;
    if (SqliteRows::applies(m_connection)) {
        QSqlError error;
        if (!SqliteRows::read(m_connection, sql, values, rows, error))
            fail(error, table);
        return rows;
    }
    QSqlQuery query = runRepeatable(sql, values, table);
    const int columns = query.record().count();
    while (query.next()) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = query.value(c);
        rows.append(std::move(row));
    }
    return rows;
}

std::optional<QList<QSqlQuery>> Database::readTogether(const QStringList &reads) const
{
    // The group brings its own begin and end statements, which would interfere with a snapshot
    // already open.
    if (!ServerStatement::applies(m_connection) || m_session->snapshots > 0)
        return std::nullopt;
    const QStringList statements = m_dialect->beginSnapshotSql() + reads + QStringList{m_dialect->endSnapshotSql()};
    QList<QSqlQuery> results;
    QSqlError error;
    if (!ServerStatement::runAll(m_connection, statements, results, error) || results.size() != statements.size())
        return std::nullopt;
    // Drops the results of the begin and end statements. With one begin statement and three reads,
    // five results come back and those at positions 1 to 3 are returned.
    return results.mid(m_dialect->beginSnapshotSql().size(), reads.size());
}

QVariant Database::scalar(const QString &sql, const QVariantList &values, const QString &table) const
{
    const Rows read = rows(sql, values, table);
    // No row and a stored NULL both give a null value, so a caller cannot tell them apart.
    return read.isEmpty() || read.front().isEmpty() ? QVariant() : read.front().front();
}

std::optional<Database::StoredTable> Database::describe(const QString &table) const
{
    if (m_dialect->catalogueSql().isEmpty()) {
        const QVariant stored = scalar(m_dialect->tableLookupSql(), {table}, table);
        if (stored.isNull())
            return std::nullopt;
        // The lookup yields the name in its stored spelling, and the columns are then asked for by
        // that spelling, not by the one the caller used.
        StoredTable found{stored.toString(), {}};
        QSqlQuery columns = runRepeatable(m_dialect->columnsSql(), {found.name}, table, StoreError::Moment::Opening);
        while (columns.next())
            found.columns.append({columns.value(0).toString(), columns.value(1).toString()});
        return found;
    }
    // Read once and then reused by the whole session, even when it turned out empty. A table
    // created afterwards is found only once the catalogue is read again.
    if (!m_session->catalogue) {
        QSqlQuery rows = runRepeatable(m_dialect->catalogueSql(), {}, table, StoreError::Moment::Opening);
        // takeCatalogue starts at the row the query stands on, so the query must be moved to its
        // first row; otherwise the catalogue would come out empty.
        rows.next();
        takeCatalogue(rows);
    }
    const auto found = m_session->catalogue->constFind(table.toLower());
    if (found == m_session->catalogue->constEnd())
        return std::nullopt;
    return *found;
}

bool Database::hasTable(const QString &table) const
{
    // Asks for the name alone, sparing the read of the columns that describe would add.
    if (m_dialect->catalogueSql().isEmpty())
        return !scalar(m_dialect->tableLookupSql(), {table}, table).isNull();
    return describe(table).has_value();
}

void Database::takeCatalogue(QSqlQuery &rows) const
{
    QHash<QString, StoredTable> tables;
    for (; rows.isValid(); rows.next()) {
        if (rows.value(0).isNull())
            continue;
        const QString name = rows.value(0).toString();
        // Of two tables whose names differ in case only, the first by name is the one meant.
        StoredTable &entry = tables[name.toLower()];
        // For "results" and "Results" the key is the same, and "Results" sorts first because
        // capitals precede small letters. If "results" came first, its entry is replaced and its
        // columns dropped; if it comes later, the check below skips its columns.
        if (entry.name.isEmpty() || name < entry.name)
            entry = StoredTable{name, {}};
        if (entry.name == name)
            entry.columns.append({rows.value(1).toString(), rows.value(2).toString()});
    }
    m_session->catalogue = std::move(tables);
}

void Database::requireWritable(const QString &table) const
{
    if (m_session->readOnly)
        throw StoreError::readOnlyDatabase(table, m_location, *m_session->readOnly);
}

void Database::fail(const QSqlError &error, const QString &table, StoreError::Moment moment) const
{
    const QString detail = m_dialect->explain(error);
    // Without a table there is nothing for the fuller message to name, so only the engine's own
    // account is given.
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
    // A cause the dialect cannot place still means that the connection is gone, so it is reported
    // as lost.
    throw StoreError::fault(cause == StoreError::Cause::Other ? StoreError::Cause::ConnectionLost : cause, moment,
                            table.isEmpty() ? QStringLiteral("?") : table, m_location, m_dialect->explain(error));
}

Database::Snapshot::Snapshot(Database &db)
    : m_db(db)
{
    // Inside a transaction already (an upgrade, a delivery) the queries share that one.
    if (m_db.m_session->reconnects && !m_db.m_connection.isOpen() && !m_db.reconnect())
        return;
    // A begin statement that is refused, as SQLite does inside an open transaction, ends the
    // constructor without an error and leaves m_begun false.
    for (const QString &sql : m_db.dialect().beginSnapshotSql()) {
        QSqlError error;
        if (send(sql, error))
            continue;
        // A server that dropped the connection: open it again and begin there.
        if (!m_db.m_session->reconnects || m_db.dialect().classify(error) != StoreError::Cause::ConnectionLost
            || !m_db.reconnect() || !send(sql, error))
            return;
    }
    m_begun = true;
    // While the count is above zero, execute does not repeat a statement and readTogether
    // declines.
    ++m_db.m_session->snapshots;
}

Database::Snapshot::~Snapshot()
{
    // Ending a snapshot that was not begun here could end the transaction of the caller around it.
    if (!m_begun)
        return;
    // A reconnection during the snapshot has already set the count to 0, and it must not drop to
    // -1.
    m_db.m_session->snapshots = std::max(0, m_db.m_session->snapshots - 1);
    // The error is not passed on, since a destructor must not throw.
    QSqlError error;
    send(m_db.dialect().endSnapshotSql(), error);
}

// On SQLite as a statement kept prepared, like the reads between.
bool Database::Snapshot::send(const QString &sql, QSqlError &error) const
{
    if (SqliteRows::applies(m_db.m_connection)) {
        Rows none;
        return SqliteRows::read(m_db.m_connection, sql, {}, none, error);
    }
    QSqlQuery query(m_db.m_connection);
    if (query.exec(sql))
        return true;
    error = query.lastError();
    return false;
}
