#pragma once

#include "engine/OperatorPassword.h"
#include "engine/SeatMode.h"
#include "engine/UnlockBackoff.h"

#include <chrono>

// The operator's lock of one seat: whether the results and the register are closed now (a password
// is set and the seat is in examinee mode), and the attempts to open them. Without a password
// nothing is ever locked. The windows ask here before every way into the operator's part.
class OperatorLock
{
public:
    explicit OperatorLock(const QString &folder, std::chrono::milliseconds idleLimit = SeatMode::DefaultIdleLimit,
                          LockClock clock = steadyLockClock());

    // A test's clock, for the waits and the idle time alike.
    void setClock(const LockClock &clock);

    // Whether the operator's part needs the password now. When the database cannot be asked (a
    // server gone for a moment), the answer it gave last stands.
    bool isLocked();
    bool passwordSet();

    enum class Outcome { Unlocked, Wrong, TooSoon };
    struct Attempt
    {
        Outcome outcome;
        std::chrono::seconds wait; // before the next password may be tried
    };
    // Tries a password: none is tried while the wait after a wrong one runs.
    Attempt tryUnlock(const PasswordText &password);
    Attempt tryUnlock(const QString &password) { return tryUnlock(PasswordText::fromText(password)); }
    std::chrono::seconds waitBeforeNextTry() const { return m_backoff.remaining(); }

    // "Старт" or a continued examination: examinee mode.
    void examinationStarted() { m_mode.examinationStarted(); }
    // The operator set the password while working: the seat stays open for them.
    void operatorUnlocked() { m_mode.operatorUnlocked(); }
    void activity() { m_mode.activity(); }

    const OperatorPassword &password() const { return m_password; }
    const SeatMode &mode() const { return m_mode; }

private:
    OperatorPassword m_password;
    SeatMode m_mode;
    UnlockBackoff m_backoff;
    bool m_lastKnownSet = false;
};
