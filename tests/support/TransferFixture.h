#pragma once

// Helpers shared by the tests of the results leaving and entering a data folder: running the
// tool, filling a folder with chosen results, fingerprints of files.
#include "SqlHelpers.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantMap>
#include <QtTest>

namespace TransferFixture {

using Run = TestData::ToolRun;

inline Run runTool(const QStringList &arguments)
{
    return TestData::runTool(arguments, 300000);
}

inline QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The result table as the program keeps it once results carry their identifier.
inline void ensureUuidColumn(const QString &databaseFile)
{
    if (SqlHelpers::scalar(databaseFile, "SELECT count(*) FROM pragma_table_info('Result') WHERE name = 'Uuid'").toInt() == 0)
        SqlHelpers::exec(databaseFile, "ALTER TABLE Result ADD COLUMN Uuid TEXT");
    SqlHelpers::exec(databaseFile, "CREATE UNIQUE INDEX IF NOT EXISTS ResultUuidTest ON Result (Uuid)");
}

// Inserts one result with the given fields (field name -> value; a missing field stays null).
inline void addResult(const QString &databaseFile, const QVariantMap &fields)
{
    QStringList marks(fields.size(), QStringLiteral("?"));
    SqlHelpers::exec(databaseFile,
                     QStringLiteral("INSERT INTO Result (%1) VALUES (%2)").arg(fields.keys().join(','), marks.join(',')),
                     fields.values());
}

inline void addPerson(const QString &databaseFile, const QVariantList &fioAndPrim)
{
    SqlHelpers::exec(databaseFile, "INSERT INTO FIO (F, I, O, CH, Prim) VALUES (?, ?, ?, ?, ?)", fioAndPrim);
}

// The names of the files in `dir`, hidden ones included.
inline QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A connection of the test's own that writes while the tool works, waiting for a lock at most
// `busyMilliseconds` as the program's connection does.
class Writer
{
public:
    Writer(const QString &file, int busyMilliseconds)
        : m_name(QStringLiteral("writer-%1").arg(++s_serial))
    {
        m_db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        m_db.setDatabaseName(file);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyMilliseconds));
        if (!m_db.open())
            qFatal("writer cannot open");
    }
    ~Writer()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    void begin() { exec("BEGIN IMMEDIATE"); }
    void commit() { exec("COMMIT"); }
    void insertResults(int count)
    {
        for (int i = 0; i < count; ++i)
            exec("INSERT INTO Result (F, DAT, LOG) VALUES ('Пишущий', '2026-06-01', 1)");
    }
    // One result stored as the program stores it; false with the reason when the lock never came.
    bool tryInsertResult(QString &failure)
    {
        QSqlQuery query(m_db);
        if (query.exec("INSERT INTO Result (F, DAT, LOG) VALUES ('Пишущий', '2026-06-01', 1)"))
            return true;
        failure = query.lastError().text();
        return false;
    }

private:
    void exec(const QString &sql)
    {
        QSqlQuery query(m_db);
        if (!query.exec(sql))
            qFatal("writer: %s", qPrintable(query.lastError().text()));
    }

    static inline int s_serial = 0;
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace TransferFixture
