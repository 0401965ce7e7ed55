#pragma once

#include <QString>
#include <stdexcept>

// An error of the data store. The text is Russian and meant for the user;
// what() returns it in UTF-8 so any catcher of std::exception can show it.
// Every text the store raises is made here, so each cause has one wording everywhere
// (the program and the data tool).
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString &text);
    QString text() const;

    // A failure reported by the database engine itself, without a table to name.
    static StoreError database(const QString &detail);

    // Causes found while opening `table`; `path` is the folder or the database file.
    static StoreError missingFolder(const QString &table, const QString &folder);
    static StoreError missingFile(const QString &table, const QString &file);
    static StoreError missingTable(const QString &table, const QString &file);
    static StoreError newerVersion(const QString &table, const QString &file, int version);
    static StoreError upgradeFailed(const QString &file, const QString &detail);
    // A library the program opens when first needed is not there (an incomplete installation).
    static StoreError libraryMissing(const QString &library, const QString &detail);

    // What went wrong on a table, while opening it or later.
    enum class Cause {
        NotADatabase,
        Damaged,
        Locked,
        ReadOnly,
        Unavailable,
        // Causes a database server reports.
        NoPermission,   // the user's role may not do it
        ConnectionLost, // the server went away (restarted, network cut)
        Conflict,       // a concurrent transaction won; the same work may be tried again
        DiskFull,
        MissingDatabase,
        Authentication,
        Other
    };
    enum class Moment { Opening, Using };
    static StoreError fault(Cause cause, Moment moment, const QString &table, const QString &file,
                            const QString &detail);

    // Failures at the point of use of an open table.
    static StoreError missingField(const QString &table, const QString &file, const QString &field);
    static StoreError notOpen(const QString &table);
    static StoreError noCurrentRecord(const QString &table);
    static StoreError recordGone(const QString &table, const QString &file);
    static StoreError recordGoneBeforeDelete(const QString &table, const QString &file);
    static StoreError recordChanged(const QString &table, const QString &file);
    // A change refused because the database was opened for reading only; `why` says what protects it.
    static StoreError readOnlyDatabase(const QString &table, const QString &file, const QString &why);

    // The cause a fault was raised with; Other for the errors that name no engine's cause.
    Cause cause() const { return m_cause; }
    StoreError withCause(Cause cause) const
    {
        StoreError copy(*this);
        copy.m_cause = cause;
        return copy;
    }
    // What to do about a damaged database in `folder`: the backup, the check.
    static QString damagedAdvice(const QString &folder);

private:
    Cause m_cause = Cause::Other;
};
