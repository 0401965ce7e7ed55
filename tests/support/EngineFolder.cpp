/*
 * Gives a test a data folder on either engine and sends its direct statements to whichever holds
 * the tables. For PostgreSQL the constructor makes a new database on the given cluster, which must
 * already be running, and fills it as the superuser before switching to the test's user.
 * EngineRows keeps the one shared server and makes the data rows that run a test on both engines.
 */
#include "EngineFolder.h"

#include "PostgresCluster.h"
#include "SqlHelpers.h"
#include "store/cursor/TableCursor.h"
#include "store/folder/DataFolderSetup.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace {

int &databaseCounter()
{
    static int counter = 0;
    return counter;
}

} // namespace

EngineFolder::EngineFolder(Engine engine, PostgresCluster *cluster, const QString &user)
    : m_engine(engine)
    , m_cluster(cluster)
    , m_folder(engine == Sqlite ? TempDataFolder::Full : TempDataFolder::Empty)
{
    if (engine == Sqlite)
        return;
    // The documents stay in the data folder; only the tables are on the server.
    for (const QString &name : {QStringLiteral("TextIn.rtf"), QStringLiteral("TextIn2.rtf")})
        QFile::copy(TestData::sourceDir() + QStringLiteral("/data/") + name, path() + name);
    // The counter is raised first and never goes back, so folders in one process get ustoyan_t1,
    // ustoyan_t2 and so on, and do not share tables.
    m_database = QStringLiteral("ustoyan_t%1").arg(++databaseCounter());
    if (!m_cluster->createDatabase(m_database))
        qFatal("cannot create the test database %s", qPrintable(m_database));
    // initServer() is given only the folder, so the connection settings must be written before it.
    // The superuser creates the tables; the test's user takes over afterwards.
    m_cluster->writeSettings(path(), m_database, PostgresCluster::superuser());
    DataFolderSetup::initServer(path(), TestData::questionSource());
    if (!user.isEmpty())
        connectAs(user);
}

void EngineFolder::connectAs(const QString &user) const
{
    m_cluster->writeSettings(path(), m_database, user);
}

QString EngineFolder::location() const
{
    if (m_engine == Sqlite)
        return m_folder.databaseFile();
    return QStringLiteral("%1:%2/%3").arg(m_cluster->socketDir()).arg(m_cluster->port()).arg(m_database);
}

QString EngineFolder::exec(const QString &sql) const
{
    if (m_engine == Postgres)
        return m_cluster->execute(m_database, sql);
    // On SQLite only success or failure is known, so the statement itself stands in for the error
    // text.
    return SqlHelpers::tryExec(m_folder.databaseFile(), sql) ? QString() : QStringLiteral("refused: ") + sql;
}

QVariant EngineFolder::scalar(const QString &sql) const
{
    if (m_engine == Postgres)
        return m_cluster->scalar(m_database, sql);
    return SqlHelpers::scalar(m_folder.databaseFile(), sql);
}

std::unique_ptr<TableCursor> openCursor(const EngineFolder &folder, const QString &table)
{
    return openCursor(folder.path(), table);
}

namespace EngineRows {

namespace {
std::unique_ptr<PostgresCluster> &cluster()
{
    static std::unique_ptr<PostgresCluster> running;
    return running;
}
} // namespace

PostgresCluster *server()
{
    // After stopServer() the next call starts a new server, and pointers from earlier calls are no
    // longer valid.
    if (!cluster())
        cluster() = std::make_unique<PostgresCluster>();
    return cluster().get();
}

void stopServer()
{
    cluster().reset();
}

bool ready(int engine, const char *file, int line)
{
    // The engine is tested first, so SQLite rows do not start a server.
    if (engine != EngineFolder::Postgres || server()->isRunning())
        return true;
    const QByteArray why = ("no PostgreSQL server: " + server()->reason()).toUtf8();
    // qSkip() and qFail() only record the outcome, so the caller must still return on false. The
    // caller's file and line make the report point at the test.
    if (server()->programsMissing())
        QTest::qSkip(why.constData(), file, line);
    else
        QTest::qFail(why.constData(), file, line);
    return false;
}

void addEngineColumn()
{
    QTest::addColumn<int>("engine");
}

void addRows(const char *name)
{
    // Without a name the rows are "sqlite" and "postgres"; with "seat" they are "sqlite: seat" and
    // "postgres: seat". The engine column must have been added before.
    const QByteArray suffix = name ? QByteArray(": ") + name : QByteArray();
    QTest::newRow(QByteArray("sqlite" + suffix).constData()) << int(EngineFolder::Sqlite);
    QTest::newRow(QByteArray("postgres" + suffix).constData()) << int(EngineFolder::Postgres);
}

} // namespace EngineRows
