#pragma once

#include <QString>

// The jobs that work on a data folder's SQLite file itself (backup, check, merge, reading a
// seat's file) refuse a folder whose tables are on a server (it has a server settings file), so
// they never touch a file the program no longer uses there.
namespace SqliteOnly {

// Raises StoreError "Папка «folder» работает с сервером «host:port/db»: <serverWay>." when the
// folder's tables are on a server; `serverWay` says what serves there instead.
void require(const QString &folder, const QString &serverWay);

// The reason given when a job has no better advice.
QString onlyFileDatabase();

} // namespace SqliteOnly
