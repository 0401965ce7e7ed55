#pragma once

#include <QSqlDatabase>
#include <QString>

// Qt's SQL drivers are plugins (QSQLITE, QPSQL), and QPSQL needs libpq besides: a missing file
// shows only as a connection that is no connection. Every connection of the store is added here,
// so that what is missing is told once, in one Russian line naming the file and what brings it
// (the Debian package; on Windows the program's own installation).
namespace SqlDrivers {

// A new connection named `connectionName` through the driver `driver`. Raises StoreError with
// missing(driver), leaving no connection of that name, when the driver cannot be loaded.
QSqlDatabase add(const QString &driver, const QString &connectionName);

// The line that tells why `driver` cannot be loaded: its plugin missing, a library it needs
// missing, or the plugin that will not load although both are there.
QString missing(const QString &driver);

} // namespace SqlDrivers
