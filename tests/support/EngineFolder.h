#pragma once

#include "TestSupport.h"

#include <QString>
#include <QVariant>

#include <memory>

class TableCursor;

class PostgresCluster;

// A data folder of its own for one test whose three tables live on one of the two engines: the
// SQLite file, or a fresh database on a real PostgreSQL server (made by the data tool's
// init-server). exec() and scalar() reach the same tables beside the program's cursors, as
// another writer would.
class EngineFolder
{
public:
    enum Engine { Sqlite, Postgres };

    // `user` connects to the server (the superuser when empty); a seat role is made by the test.
    EngineFolder(Engine engine, PostgresCluster *cluster, const QString &user = {});
    EngineFolder(const EngineFolder &) = delete;
    EngineFolder &operator=(const EngineFolder &) = delete;

    Engine engine() const { return m_engine; }
    QString path() const { return m_folder.path(); }
    QString outboxFile() const { return m_folder.outboxFile(); }
    // The database's name in the store's messages: the file, or "host:port/database".
    QString location() const;
    QString serverDatabase() const { return m_database; }

    // Runs one statement as another writer (the superuser on the server); the error text, or empty.
    QString exec(const QString &sql) const;
    QVariant scalar(const QString &sql) const;
    // Writes the folder's server.ini for another user of the same database.
    void connectAs(const QString &user) const;

private:
    Engine m_engine;
    PostgresCluster *m_cluster;
    TempDataFolder m_folder;
    QString m_database;
};

// A cursor over `table` of the folder's database, open.
std::unique_ptr<TableCursor> openCursor(const EngineFolder &folder, const QString &table);

namespace EngineRows {
// The test's own server, started at the first use and stopped by stopServer() (or at exit).
PostgresCluster *server();
void stopServer();
// False, with the test marked skipped (PostgreSQL's programs missing) or failed (the server
// would not start), when `engine` cannot be used.
bool ready(int engine, const char *file, int line);

// The engine column of a _data table: one row per engine, named "sqlite" and "postgres".
void addEngineColumn();
void addRows(const char *name = nullptr);
} // namespace EngineRows

// Opens `folder` on the engine of the current _data row; returns from the test when it cannot.
#define ENGINE_FOLDER(folder, ...)                                                                   \
    QFETCH(int, engine);                                                                             \
    if (!EngineRows::ready(engine, __FILE__, __LINE__))                                              \
        return;                                                                                      \
    EngineFolder folder(EngineFolder::Engine(engine), EngineRows::server() __VA_OPT__(, ) __VA_ARGS__)

// In a test function (initTestCase too): returns from it, skipped or failed, without a server.
#define REQUIRE_TEST_SERVER()                                                                        \
    if (!EngineRows::ready(EngineFolder::Postgres, __FILE__, __LINE__))                              \
    return
