/*
 * Reaches the libpq connection beneath a Qt database, to give out its socket for watching and to
 * drain and count the notifications that have arrived.
 */
#include "store/database/server/ServerNotifications.h"

#include "store/database/server/ServerStatement.h"

#include <libpq-fe.h>

using ServerStatement::connectionOf;

namespace ServerNotifications {

int socketOf(const QSqlDatabase &db)
{
    PGconn *connection = connectionOf(db);
    return connection && PQstatus(connection) == CONNECTION_OK ? PQsocket(connection) : -1;
}

int consume(const QSqlDatabase &db)
{
    PGconn *connection = connectionOf(db);
    // The status is checked after the read, since reading is what reveals a closed connection.
    if (!connection || PQconsumeInput(connection) == 0 || PQstatus(connection) != CONNECTION_OK)
        return -1;
    int count = 0;
    while (PGnotify *notification = PQnotifies(connection)) {
        PQfreemem(notification);
        ++count;
    }
    return count;
}

} // namespace ServerNotifications
