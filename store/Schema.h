#pragma once

#include <QSqlDatabase>
#include <QString>
#include <vector>

enum class FieldKind { Text, Integer, Date };

struct FieldDef
{
    QString name;
    FieldKind kind;
};

struct TableDef
{
    QString name;
    std::vector<FieldDef> requiredFields;
    QString createSql;
};

namespace Schema {

// Version 1: FIO, Vopros and Result. Version 2: Result keeps the answer protocol in "Answers".
inline constexpr int Version = 2;

const std::vector<TableDef> &tables();
const TableDef *table(const QString &name); // case-insensitive; nullptr when unknown

// Creates every table in an empty database and stamps the version (inside the caller's transaction).
void create(QSqlDatabase &db);

// Brings an older database up to Version in one transaction; refuses a newer one.
void upgrade(QSqlDatabase &db, const QString &filePath);

int userVersion(QSqlDatabase &db);

} // namespace Schema
