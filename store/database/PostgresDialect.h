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
    // The server's type of a field of the given kind.
    static QString typeName(FieldKind kind);
    // Creates (or mends) the function that keeps the row counts, owned by the connected role.
    static QStringList countingFunctionSql();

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
