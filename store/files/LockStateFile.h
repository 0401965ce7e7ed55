#pragma once

#include <QString>

#include <functional>
#include <optional>

// What the operator's lock of this user remembers of each database between runs and between
// programs running at once, in the user's own folder (lock-state.sqlite, 0600): whether the
// database has an operator's password (so that a start with the database out of reach is locked
// too) and the wrong passwords given in a row with the time of the last one (so that the waits
// after them hold across restarts and instances). A database is known by its place (the data
// folder's canonical path, or "host:port/database" of a server), which can be told without
// reaching it, and by its identifier once read: another database at the same place starts afresh.
// Every call opens the file for its own short transaction; a file that cannot be used raises
// LocalSqliteFile::Fault (a damaged one is set aside first, so the next call starts a new one).
class LockStateFile
{
public:
    struct Tries
    {
        int inARow = 0;        // wrong passwords in a row
        qint64 lastAtMs = 0;   // the last one's time, milliseconds since the epoch
    };

    static QString standardPath();
    static void overridePathForTesting(const QString &filePath); // empty: the real one again

    explicit LockStateFile(QString filePath = standardPath());
    QString path() const { return m_path; }

    // Whether the database at `place` was last seen with a password; nullopt when nothing is known.
    std::optional<bool> passwordSet(const QString &place) const;
    // The database at `place` with the identifier `id` was read: it has a password or none.
    void rememberPassword(const QString &place, const QString &id, bool set) const;

    Tries tries(const QString &place) const;
    // In one transaction, so that two programs never both pass or lose a count: when
    // `mayTry(tries so far)` allows it, one more try is counted at `nowMs` (a wrong one until
    // forgiven) and the new tally returned; otherwise nullopt, nothing changed.
    std::optional<Tries> claimTry(const QString &place, qint64 nowMs, const std::function<bool(const Tries &)> &mayTry) const;
    // The right password: the tries in a row start again from none.
    void forgiveTries(const QString &place) const;

private:
    QString m_path;
};
