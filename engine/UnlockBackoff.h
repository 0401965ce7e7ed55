#pragma once

#include "engine/LockClock.h"

#include <QString>

#include <chrono>
#include <optional>

// The wait after wrong passwords: 1 s after the first, then twice as long after each further one
// (2, 4, 8, 16 s), never more than 30 s. No password is tried while a wait runs; the right one
// ends the series. The wrong passwords in a row and the time of the last one are kept per
// database in the user's lock-state file (store/files/LockStateFile), so the wait holds after a
// restart and in every program of the same user; each try is counted there before the password
// is checked, in one step with the look at the wait, so two programs never both try at once.
// Where that file cannot be used the count is kept in this object alone.
class UnlockBackoff
{
public:
    static constexpr std::chrono::seconds LongestWait{30};

    // `place`: the database whose tries are counted; empty: counted in this object only.
    explicit UnlockBackoff(QString place = {}, LockClock clock = steadyLockClock());
    // The clock measures the time since the object began, which is added to the wall clock read
    // then: the waits of one program do not jump with the computer's clock.
    void setClock(LockClock clock);

    // The wait after the `wrongAnswers`-th wrong answer in a row (from 1).
    static std::chrono::seconds waitAfter(int wrongAnswers);

    // What is left of the present wait, in whole seconds rounded up; zero when a password may be tried.
    std::chrono::seconds remaining() const;
    // A password is about to be checked: counted as a wrong one (the wait begins now) unless
    // forgiven. False, nothing counted, while a wait runs.
    bool claimTry();
    // The password claimed for was the right one: the series ends.
    void forgive();

private:
    struct Tally
    {
        int inARow = 0;
        qint64 lastAtMs = 0;
    };

    qint64 nowMs() const;
    std::chrono::milliseconds left(const Tally &tally) const;
    Tally current() const;

    QString m_place;
    LockClock m_clock;
    std::chrono::steady_clock::time_point m_steadyAnchor;
    qint64 m_wallAnchorMs = 0;
    Tally m_own; // the count of this object, used where the file cannot be
};
