#pragma once

#include <QProcess>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <memory>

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

// Another program holding the file: the sqlite3 shell in a process of its own, inside BEGIN
// EXCLUSIVE (no other connection reads or writes) until release() or destruction. held() is
// false when the shell could not be started or could not take the lock.
class ProcessLockHolder
{
public:
    explicit ProcessLockHolder(const QString &databaseFile);
    ~ProcessLockHolder();
    ProcessLockHolder(const ProcessLockHolder &) = delete;
    ProcessLockHolder &operator=(const ProcessLockHolder &) = delete;

    bool held() const { return m_held; }
    void release();

private:
    std::unique_ptr<QProcess> m_shell;
    bool m_held = false;
};

} // namespace SqlHelpers
