#pragma once

#include "store/Dialect.h"
#include "store/Schema.h"

// The three tables on a PostgreSQL server (Qt's QPSQL driver). Each table has an identity key
// ("NN" for the results, "Id" for the register and the questions); results carry server-only
// columns that no view shows: the role that stored them and the program run that stored them.
class PostgresDialect final : public Dialect
{
public:
    // The program run's own identifier: a seat sees the results stored in this run only.
    static QString runId();
    // The server's type of a field of the given kind.
    static QString typeName(FieldKind kind);
    // Creates (or mends) the function that keeps the row counts, owned by the connected role.
    static QStringList countingFunctionSql();

    QString keyColumn(const TableDef &def) const override;
    bool isHiddenColumn(const QString &column) const override;
    bool inlinesValues() const override { return true; }
    QString seatRestriction(const TableDef &def) const override;
    QString tableLookupSql() const override;
    QString columnsSql() const override;
    QString schemaVersionSql() const override;
    QStringList setSchemaVersionSql(int version) const override;
    QList<Setting> durabilitySettings() const override;
    QString readProbeSql() const override;
    QStringList writeProbeSql(int schemaVersion) const override;
    QStringList beginSnapshotSql() const override;
    QString endSnapshotSql() const override;
    QString insertSql(const QString &table, const QString &key, const QStringList &columns) const override;
    bool insertYieldsKey() const override { return true; }
    QString insertIfAbsentSql(const QString &table, const QStringList &columns, const QString &uniqueColumn) const override;
    QString keptCountSql() const override;
    QStringList keptCountSetupSql(const QString &tableName, const QString &storedName) const override;
    QString uniqueIndexSql(const QString &storedName, const QString &column) const override;
    QStringList createTableSql(const TableDef &def) const override;
    QString uuidExpression() const override;
    StoreError::Cause classify(const QSqlError &error) const override;
    QString explain(const QSqlError &error) const override;
};
