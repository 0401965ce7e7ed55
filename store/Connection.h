#pragma once

#include "Database.h"

#include <QSqlDatabase>
#include <QString>

// One connection per database file, shared by every cursor on that file and released when the
// last of them closes. This is the opener of the embedded SQLite file; an opener for a database
// server belongs beside it, giving the cursors the same Database with its own dialect. Opening means readable and writable: a database that cannot be written is
// refused at once, with the reason, rather than when the first record is stored.
namespace Connection {

// Opens (or shares) the connection to an existing database file; never creates one. Brings an
// older database up to the present version. Raises StoreError naming `tableName` and the real
// cause: missing file, not a database, damaged, locked by another program, read-only, newer version.
Database acquire(const QString &filePath, const QString &tableName);
void release(const QString &filePath);

// Opens a connection for creating a new database file (the data folder tool), and closes it.
QSqlDatabase openForCreation(const QString &filePath);
void closeCreated(const QString &filePath);

} // namespace Connection
