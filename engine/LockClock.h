#pragma once

#include <chrono>
#include <functional>

// The clock the operator's lock measures waits and idle time by: the steady clock of the
// machine, or a test's own.
using LockClock = std::function<std::chrono::steady_clock::time_point()>;

inline LockClock steadyLockClock()
{
    return [] { return std::chrono::steady_clock::now(); };
}
