#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <memory>

class QProcess;

// Direct access to a database file, beside the program's own cursors, for preparing and checking.
namespace SqlHelpers {

// Runs statements on the file through a connection of its own; fails the test on an error.
void exec(const QString &databaseFile, const QString &sql, const QVariantList &values = {});
// All rows of a query, each a list of column values.
QVector<QVariantList> rows(const QString &databaseFile, const QString &sql);
QVariant scalar(const QString &databaseFile, const QString &sql);
// Runs one statement that may be refused; true when it was accepted.
bool tryExec(const QString &databaseFile, const QString &sql);

// Appends `count` generated result records in one transaction.
void fillResults(const QString &databaseFile, int count);

// A second, real connection to the file holding a lock until destroyed. Exclusive: no other
// connection may read or write meanwhile. Write: others may read but not write.
class LockHolder
{
public:
    enum Kind { Exclusive, Write };
    explicit LockHolder(const QString &databaseFile, Kind kind = Exclusive);
    ~LockHolder();
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

private:
    QString m_name;
};

// Another program, the sqlite3 shell, holding the file with BEGIN EXCLUSIVE until destroyed: no
// connection of this process may read or write it meanwhile.
class ShellHolder
{
public:
    explicit ShellHolder(const QString &databaseFile);
    ~ShellHolder();
    ShellHolder(const ShellHolder &) = delete;
    ShellHolder &operator=(const ShellHolder &) = delete;

    // Ends the hold (the shell rolls back and ends).
    void release();

private:
    std::unique_ptr<QProcess> m_shell;
};

} // namespace SqlHelpers
