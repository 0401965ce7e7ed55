#pragma once

#include "engine/OperatorPassword.h"
#include "engine/SeatMode.h"
#include "engine/UnlockBackoff.h"

#include <QString>

#include <chrono>
#include <optional>

// The operator's lock of one seat: whether the results and the register are closed now (a password
// is set, or not known to be unset, and the seat is in examinee mode), and the attempts to open
// them. The windows ask here before every way into the operator's part.
//
// It fails closed. What it knows of the password begins as unknown — or as set, when the user's
// lock-state file remembers that this database has one — and only a read of the database itself
// tells it that none is set. When the database cannot be read (another program holding it, a
// server that stopped), an unknown or set password keeps the seat locked and the read's failure
// says why; only a password read as unset in this run stands, so that a seat without a password
// still shows its results window while its server is away.
class OperatorLock
{
public:
    explicit OperatorLock(const QString &folder, std::chrono::milliseconds idleLimit = SeatMode::DefaultIdleLimit,
                          LockClock clock = steadyLockClock());

    // A test's clock, for the waits and the idle time alike.
    void setClock(const LockClock &clock);
    void setIdleLimit(std::chrono::milliseconds limit) { m_mode.setIdleLimit(limit); }

    enum class Knowledge { Unknown, NotSet, Set };
    // Reads the database once: what is known of the password now.
    Knowledge refresh();
    Knowledge knowledge() const { return m_known; }
    // Why the last read of the database failed (a Russian text); nullopt after one that worked.
    const std::optional<QString> &readFailure() const { return m_readFailure; }

    // Whether the operator's part needs the password now (reads the database in examinee mode).
    bool isLocked();
    // Whether a password is known to be set (reads the database).
    bool passwordSet() { return refresh() == Knowledge::Set; }

    enum class Outcome { Unlocked, Wrong, TooSoon, Unreadable };
    struct Attempt
    {
        Outcome outcome;
        std::chrono::seconds wait; // before the next password may be tried
    };
    // Tries a password: none is tried while the wait after a wrong one runs, here or in another
    // program of the user; none when the database cannot be read (see readFailure()).
    Attempt tryUnlock(const PasswordText &password);
    Attempt tryUnlock(const QString &password) { return tryUnlock(PasswordText::fromText(password)); }
    std::chrono::seconds waitBeforeNextTry() const { return m_backoff.remaining(); }

    // "Старт" or a continued examination: examinee mode.
    void examinationStarted() { m_mode.examinationStarted(); }
    // The operator set the password while working: the seat stays open for them.
    void operatorUnlocked() { m_mode.operatorUnlocked(); }
    void activity() { m_mode.activity(); }
    // How operator mode ended since the last call, if it has (see SeatMode::takeEnd).
    SeatMode::End takeOperatorModeEnd() { return m_mode.takeEnd(); }

    const OperatorPassword &password() const { return m_password; }
    const SeatMode &mode() const { return m_mode; }
    // The database's place, by which the lock-state file knows it.
    const QString &place() const { return m_place; }

    // The database did not open (held by another program, a server out of reach) and is watched
    // for: meanwhile the password is not asked of it, which would only wait and fail; the answer
    // is the one such a failure gives. Once it opens, the password is asked again.
    void setDatabaseHeld(bool held) { m_databaseHeld = held; }
    // isLocked() asked on the user's own request (a way into the operator's part): the database is
    // asked even while it is watched as held, for it may be free already; when it answers, it is
    // no longer taken for held.
    bool isLockedNow();

private:
    std::optional<OperatorPassword::Stored> readStored();
    void learn(const OperatorPassword::Stored &stored);

    OperatorPassword m_password;
    QString m_place;
    SeatMode m_mode;
    UnlockBackoff m_backoff;
    Knowledge m_known = Knowledge::Unknown;
    bool m_rememberedAsSet = false;
    std::optional<QString> m_readFailure;
    bool m_databaseHeld = false;
};
