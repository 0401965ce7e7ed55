#include "store/cursor/CursorIdentity.h"

#include "store/cursor/TableCursor.h"
#include "store/database/Connection.h"
#include "store/database/Database.h"

namespace CursorIdentity {

DatabaseIdentity of(const TableCursor &cursor)
{
    // A closed cursor's database is opened for the question alone.
    Database db = Connection::acquireFolder(cursor.location(), cursor.tableName());
    try {
        const DatabaseIdentity identity = DatabaseIdentity::of(db);
        Connection::release(db);
        return identity;
    } catch (...) {
        Connection::release(db);
        throw;
    }
}

} // namespace CursorIdentity
