/*
 * Keeps one row per place, with a password flag and a tally of wrong tries, in a small SQLite
 * table. The object holds only a path; each method that reads or changes the state opens a
 * StateConnection, which makes the folder, file and table when missing, and closes it on return.
 * Single statements suffice except in claimTry(), which reads, asks and writes under one write
 * lock. A try is counted as wrong when claimed, and forgiveTries() clears the tally.
 */
#include "store/files/LockStateFile.h"

#include "store/files/LocalSqliteFile.h"
#include "store/files/PrivateFiles.h"
#include "store/files/UserDataFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <memory>
#include <utility>

namespace {

// Built on first use, so it is ready even for static initialisers. Nothing locks it: set the path
// before other threads read it.
QString &overriddenPath()
{
    static QString path;
    return path;
}

using Fault = LocalSqliteFile::Fault;

// Another program holding the file gives way within this time; the file is tiny.
constexpr int BusyMilliseconds = 2000;

// Qt's connection names are shared by the whole process, so the counter keeps two overlapping
// calls on the same file apart; the atomic makes that hold across threads.
QString uniqueConnectionName(const QString &filePath)
{
    static std::atomic<int> counter{0};
    return QStringLiteral("ustoyan-lock-state-%1:").arg(++counter) + filePath;
}

// The file for one short transaction, its table made when missing.
class StateConnection
{
public:
    explicit StateConnection(const QString &filePath)
    {
        const QString folder = QFileInfo(filePath).absolutePath();
        if (!PrivateFiles::makeFolder(folder))
            throw Fault{QStringLiteral("не удалось создать папку «%1»").arg(QDir::toNativeSeparators(folder))};
        try {
            m_file = std::make_unique<LocalSqliteFile>(filePath, uniqueConnectionName(filePath),
                                                       LocalSqliteFile::Options{.busyMilliseconds = BusyMilliseconds});
            // PasswordSet has no default: a row first made by claimTry() leaves it NULL, which
            // passwordSet() reports as unknown. An empty DatabaseId likewise means that no
            // identifier has been recorded.
            m_file->run(QStringLiteral("CREATE TABLE IF NOT EXISTS LockState (Place TEXT NOT NULL PRIMARY KEY, "
                                       "DatabaseId TEXT NOT NULL DEFAULT '', PasswordSet INTEGER, "
                                       "WrongTries INTEGER NOT NULL DEFAULT 0, LastWrongAt INTEGER NOT NULL DEFAULT 0)"));
        } catch (const Fault &fault) {
            // When the table statement failed, the connection is still open and must close before
            // the file is renamed. When opening itself failed, the pointer is already empty.
            m_file.reset();
            if (fault.damaged)
                LocalSqliteFile::setAside(filePath, filePath + QStringLiteral(".damaged-")
                                                        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
            throw;
        }
    }

    QSqlQuery run(const QString &sql, const QVariantList &values = {}) { return m_file->run(sql, values); }

    // Runs `work` inside one write transaction, taken at once so that two programs queue up.
    template <typename Work>
    auto inTransaction(Work &&work)
    {
        // With a plain BEGIN two programs could both read the tally before either took the write
        // lock. This stands outside the try because a failed BEGIN leaves nothing to roll back.
        run(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            // `work` has to return a value, and it must be done with its queries by then, since
            // COMMIT follows at once.
            auto outcome = work();
            run(QStringLiteral("COMMIT"));
            return outcome;
        } catch (...) {
            // SQLite may already have rolled back by itself, which makes this statement fail. That
            // second Fault is dropped so that the caller gets the first one.
            try {
                run(QStringLiteral("ROLLBACK"));
            } catch (const Fault &) {
            }
            throw;
        }
    }

private:
    std::unique_ptr<LocalSqliteFile> m_file;
};

// Takes an open connection so that claimTry() can read inside its own transaction. A place without
// a row gives zero tries at time 0.
LockStateFile::Tries triesIn(StateConnection &state, const QString &place)
{
    QSqlQuery row = state.run(QStringLiteral("SELECT WrongTries, LastWrongAt FROM LockState WHERE Place = ?"), {place});
    if (!row.next())
        return {};
    return {row.value(0).toInt(), row.value(1).toLongLong()};
}

} // namespace

QString LockStateFile::standardPath()
{
    if (!overriddenPath().isEmpty())
        return overriddenPath();
    return UserDataFolder::path() + QStringLiteral("/lock-state.sqlite");
}

void LockStateFile::overridePathForTesting(const QString &filePath)
{
    // Objects made earlier keep the path they copied; only later calls of standardPath() see the
    // change.
    overriddenPath() = filePath;
}

LockStateFile::LockStateFile(QString filePath) : m_path(std::move(filePath)) {}

std::optional<bool> LockStateFile::passwordSet(const QString &place) const
{
    // Even this read creates the folder, file and table when they are missing, and so can raise
    // Fault.
    StateConnection state(m_path);
    QSqlQuery row = state.run(QStringLiteral("SELECT PasswordSet FROM LockState WHERE Place = ?"), {place});
    if (!row.next() || row.value(0).isNull())
        return std::nullopt;
    return row.value(0).toInt() != 0;
}

// With identifier A and 3 tries stored, remembering B sets the tries to 0 and stores B, while
// remembering an empty identifier keeps both A and the 3. If the stored identifier is empty, the
// new one is adopted and the tries stay. The password flag is overwritten in all these cases.
void LockStateFile::rememberPassword(const QString &place, const QString &id, bool set) const
{
    StateConnection state(m_path);
    // Every expression of the update reads the row as it was: another identifier at the place is
    // another database, whose tries start from none.
    state.run(QStringLiteral("INSERT INTO LockState (Place, DatabaseId, PasswordSet) VALUES (?, ?, ?) "
                             "ON CONFLICT (Place) DO UPDATE SET "
                             "WrongTries = CASE WHEN excluded.DatabaseId <> '' AND DatabaseId <> '' "
                             "AND DatabaseId <> excluded.DatabaseId THEN 0 ELSE WrongTries END, "
                             "LastWrongAt = CASE WHEN excluded.DatabaseId <> '' AND DatabaseId <> '' "
                             "AND DatabaseId <> excluded.DatabaseId THEN 0 ELSE LastWrongAt END, "
                             "DatabaseId = CASE WHEN excluded.DatabaseId <> '' THEN excluded.DatabaseId ELSE DatabaseId END, "
                             "PasswordSet = excluded.PasswordSet"),
              {place, id, set ? 1 : 0});
}

LockStateFile::Tries LockStateFile::tries(const QString &place) const
{
    StateConnection state(m_path);
    return triesIn(state, place);
}

// `mayTry` runs while the write lock is held, so it should be quick and must not write through
// this class: that second connection would wait 2000 ms and then raise Fault. A refusal commits a
// transaction that changed nothing.
std::optional<LockStateFile::Tries> LockStateFile::claimTry(const QString &place, qint64 nowMs,
                                                            const std::function<bool(const Tries &)> &mayTry) const
{
    StateConnection state(m_path);
    return state.inTransaction([&]() -> std::optional<Tries> {
        const Tries before = triesIn(state, place);
        if (!mayTry(before))
            return std::nullopt;
        // From 2 tries in a row this stores 3 with `nowMs`, whatever the time of the previous one.
        // The upsert names only the tally columns, so a known identifier and password flag
        // survive.
        const Tries after{before.inARow + 1, nowMs};
        state.run(QStringLiteral("INSERT INTO LockState (Place, WrongTries, LastWrongAt) VALUES (?, ?, ?) "
                                 "ON CONFLICT (Place) DO UPDATE SET WrongTries = excluded.WrongTries, "
                                 "LastWrongAt = excluded.LastWrongAt"),
                  {place, after.inARow, after.lastAtMs});
        return after;
    });
}

// A place without a row stays without one and raises nothing; the identifier and password flag are
// left alone.
void LockStateFile::forgiveTries(const QString &place) const
{
    StateConnection state(m_path);
    state.run(QStringLiteral("UPDATE LockState SET WrongTries = 0, LastWrongAt = 0 WHERE Place = ?"), {place});
}
