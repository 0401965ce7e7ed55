#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What an SQLite database holds, read from its own catalogue. `schema` names an attached
// database ("main" by default).
namespace SqliteCatalog {

bool hasTable(QSqlDatabase &db, const QString &table, const QString &schema = QStringLiteral("main"));

// The table's columns in their stored order; empty when there is no such table.
QStringList columns(QSqlDatabase &db, const QString &table, const QString &schema = QStringLiteral("main"));

// The column that is the table's INTEGER PRIMARY KEY (an alias of the row id), or empty.
QString rowIdColumn(QSqlDatabase &db, const QString &table, const QString &schema = QStringLiteral("main"));

int userVersion(QSqlDatabase &db, const QString &schema = QStringLiteral("main"));

} // namespace SqliteCatalog
