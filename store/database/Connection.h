#pragma once

#include "store/database/Database.h"

#include <QSqlDatabase>
#include <QString>

// One connection per database file, shared by every cursor on that file and released when the
// last of them closes. A data folder's database is its SQLite file, or the PostgreSQL server its
// settings file names; the cursors get the same Database either way, with its own dialect. Opening means readable and writable: a database that cannot be written is
// refused at once, with the reason, rather than when the first record is stored.
struct sqlite3;

namespace Connection {

// How long a statement on a SQLite database waits for another program holding it.
inline constexpr int BusyMilliseconds = int(Database::UsualLockWait.count());

// While it lives, statements on `db` wait at most `milliseconds` for another program holding a
// SQLite database (a server's are bounded by its own settings): for a look that the program's
// windows wait on, such as the operator's lock's.
class BriefWait
{
public:
    BriefWait(Database &db, int milliseconds);
    ~BriefWait();
    BriefWait(const BriefWait &) = delete;
    BriefWait &operator=(const BriefWait &) = delete;

private:
    sqlite3 *m_handle;
};

// Opens (or shares) the connection to an existing database file; never creates one. Brings an
// older database up to the present version. Raises StoreError naming `tableName` and the real
// cause: missing file, not a database, damaged, locked by another program, read-only, newer version.
Database acquire(const QString &filePath, const QString &tableName);
// The database of a data folder: the server its "server.ini" names, else its SQLite file.
Database acquireFolder(const QString &folder, const QString &tableName);
// Gives back a database acquired above (and empties `db`); the last user closes the connection.
void release(Database &db);

// Creates the new database file `filePath` (nothing may be there yet), private to its user from
// the start, and opens a connection to it (the data folder tool); closeCreated closes it.
QSqlDatabase openForCreation(const QString &filePath);
void closeCreated(const QString &filePath);

} // namespace Connection
