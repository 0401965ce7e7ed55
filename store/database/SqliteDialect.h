#pragma once

#include "store/database/Dialect.h"

// The embedded SQLite file of a data folder.
class SqliteDialect final : public Dialect
{
public:
    SqliteDialect();

    QString keyColumn(const TableDef &def) const override;
    QString insertSql(const QString &table, const QString &key, const QStringList &columns) const override;
    bool insertYieldsKey() const override { return false; }
    QStringList createTableSql(const TableDef &def) const override;
    StoreError::Cause classify(const QSqlError &error) const override;
};
