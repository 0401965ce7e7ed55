#pragma once

#include <QSqlDatabase>
#include <QString>

// One SQLite connection per database file, shared by every cursor on that file
// and released when the last of them closes.
namespace Connection {

// Opens (or shares) the connection to an existing database file; never creates one.
// Raises StoreError naming `tableName` when the file is missing or not a database.
QSqlDatabase acquire(const QString &filePath, const QString &tableName);
void release(const QString &filePath);

// Opens a connection for creating a new database file (the data folder tool), and closes it.
QSqlDatabase openForCreation(const QString &filePath);
void closeCreated(const QString &filePath);

} // namespace Connection
