#pragma once

#include "store/database/Dialect.h"
#include "store/database/Schema.h"

// The three tables on a PostgreSQL server (Qt's QPSQL driver). Each table has an identity key
// ("NN" for the results, "Id" for the register and the questions); results carry server-only
// columns that no view shows: the role that stored them and the program run that stored them.
class PostgresDialect final : public Dialect
{
public:
    PostgresDialect();

    // The program run's own identifier: a seat sees the results stored in this run only.
    static QString runId();
    // The settings every session of the program starts with, as libpq's "options" value: sent with
    // the connection itself (and again with every reconnection), not as statements after it. A
    // server that refuses one refuses the connection.
    static QString sessionOptions();
    // The same settings as statements, for a connection that could not take them with it.
    static QString sessionSettingsSql();
    // The server's type of a field of the given kind.
    static QString typeName(FieldKind kind);
    // Creates (or mends) the function that keeps the row counts, owned by the connected role.
    static QStringList countingFunctionSql();
    // Every table of the connection's schema with its columns: (table, column name, declared type)
    // in column order. With `alongside` (a query of one row) that row's columns follow in every
    // row, and stand alone in one row without a table when the schema has none.
    static QString catalogueSql(const QString &alongside = {});
    // True when the server takes writes (it is not a standby in recovery) and the connected role
    // may add to the register and the results, as an SQL expression; the write probe refuses
    // what it does not allow.
    static QString writableSql();

    QString keyColumn(const TableDef &def) const override;
    bool readsAtOnce() const override { return true; }
    bool isHiddenColumn(const QString &column) const override;
    QString seatRestriction(const TableDef &def) const override;
    QString insertSql(const QString &table, const QString &key, const QStringList &columns) const override;
    bool insertYieldsKey() const override { return true; }
    QStringList createTableSql(const TableDef &def) const override;
    StoreError::Cause classify(const QSqlError &error) const override;
    QString explain(const QSqlError &error) const override;
};
