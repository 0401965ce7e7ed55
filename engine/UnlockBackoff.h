#pragma once

#include "engine/LockClock.h"

#include <chrono>

// The wait after wrong passwords: 1 s after the first, then twice as long after each further one
// (2, 4, 8, 16 s), never more than 30 s. No password is tried while a wait runs; the right one
// ends the series.
class UnlockBackoff
{
public:
    static constexpr std::chrono::seconds LongestWait{30};

    explicit UnlockBackoff(LockClock clock = steadyLockClock());
    void setClock(LockClock clock) { m_clock = std::move(clock); }

    // The wait after the `wrongAnswers`-th wrong answer in a row (from 1).
    static std::chrono::seconds waitAfter(int wrongAnswers);

    // What is left of the present wait, in whole seconds rounded up; zero when a password may be tried.
    std::chrono::seconds remaining() const;
    // A wrong password was given: the next wait begins now.
    void wrongAnswer();
    // The right password was given.
    void reset();

private:
    LockClock m_clock;
    int m_wrongAnswers = 0;
    std::chrono::steady_clock::time_point m_waitEnds{};
};
