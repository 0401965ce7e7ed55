#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What an SQLite database holds, read from its own catalogue.
namespace SqliteCatalog {

bool hasTable(QSqlDatabase &db, const QString &table);

// The table's columns in their stored order; empty when there is no such table.
QStringList columns(QSqlDatabase &db, const QString &table);

// The column that is the table's INTEGER PRIMARY KEY (an alias of the row id), or empty.
QString rowIdColumn(QSqlDatabase &db, const QString &table);

int userVersion(QSqlDatabase &db);

} // namespace SqliteCatalog
