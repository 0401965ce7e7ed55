#pragma once

#include <QSqlDatabase>

// The notifications a server sends to a listening connection of Qt's driver, read through libpq
// itself beside the driver, so that a connection gone is seen as gone.
namespace ServerNotifications {

// libpq's socket of the connection, to be watched for reading; -1 while it is closed.
int socketOf(const QSqlDatabase &db);

// Reads what arrived on the socket: the number of notifications among it (whatever their
// channel or payload), or -1 when the connection is broken.
int consume(const QSqlDatabase &db);

} // namespace ServerNotifications
