#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlError;

// A small SQLite file of the program's own, such as the outbox of kept results or the journal of
// an examination in progress: made private to its user before SQLite first opens it, every commit
// synchronised to disk, and set aside under a name of its own when it is damaged. One connection
// of its own while the object lives.
class LocalSqliteFile
{
public:
    struct Options
    {
        int busyMilliseconds = 5000; // how long to wait for another holder before giving up
        bool create = true;          // make the file (private) when it is missing
        bool exclusive = false;      // held exclusively, with a write-ahead log, for the object's life
    };

    // Why the file could not be used: `damaged` when it is no database, is corrupt or cannot be
    // written; `held` when another connection holds it; else a passing fault.
    struct Fault
    {
        QString detail;
        bool damaged = false;
        bool held = false;
    };

    // Opens `filePath` under the connection name `connectionName`; raises Fault.
    LocalSqliteFile(const QString &filePath, const QString &connectionName, Options options);
    ~LocalSqliteFile();
    LocalSqliteFile(const LocalSqliteFile &) = delete;
    LocalSqliteFile &operator=(const LocalSqliteFile &) = delete;

    // Runs one statement with its values bound in order; raises Fault.
    QSqlQuery run(const QString &sql, const QVariantList &values = {});
    QSqlDatabase &database() { return m_db; }

    static Fault faultOf(const QSqlError &error);
    // Renames `filePath` and its SQLite companions (-wal, -shm, -journal) to `target` and
    // target's companions; false when the file itself could not be moved.
    static bool setAside(const QString &filePath, const QString &target);
    // Removes the file and its companions.
    static void remove(const QString &filePath);

private:
    void close();

    QString m_name;
    QSqlDatabase m_db;
};
