#pragma once

#include "store/Dialect.h"

// The embedded SQLite file of a data folder.
class SqliteDialect final : public Dialect
{
public:
    QString keyColumn(const TableDef &def) const override;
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
    bool insertYieldsKey() const override { return false; }
    QString insertIfAbsentSql(const QString &table, const QStringList &columns, const QString &uniqueColumn) const override;
    QString keptCountSql() const override;
    QStringList createTableSql(const TableDef &def) const override;
    QString uuidExpression() const override;
    StoreError::Cause classify(const QSqlError &error) const override;
    QStringList keptCountSetupSql(const QString &tableName, const QString &storedName) const override;
    QString uniqueIndexSql(const QString &storedName, const QString &column) const override;
};
