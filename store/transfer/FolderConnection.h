#pragma once

#include <QSqlDatabase>
#include <QString>

// A connection of its own to the SQLite database of a data folder, beside any the program holds,
// closed when it goes. Opening checks that the folder really is a data folder (its database file
// exists, is an SQLite database and has the result table) whose tables are not on a server, and
// raises a one-line StoreError otherwise.
class FolderConnection
{
public:
    enum class Access { ReadOnly, ReadWrite };

    FolderConnection(const QString &folder, Access access);
    ~FolderConnection();
    FolderConnection(const FolderConnection &) = delete;
    FolderConnection &operator=(const FolderConnection &) = delete;

    QSqlDatabase &database() { return m_db; }
    const QString &databaseFile() const { return m_file; }

    // The database file of `folder` with its path made absolute and canonical when it exists.
    static QString canonicalDatabaseFile(const QString &folder);

private:
    void open(const QString &folder, Access access);

    QString m_file;
    QString m_name;
    QSqlDatabase m_db;
};
