#include "engine/UnlockBackoff.h"

#include <algorithm>

UnlockBackoff::UnlockBackoff(LockClock clock) : m_clock(std::move(clock)) {}

std::chrono::seconds UnlockBackoff::waitAfter(int wrongAnswers)
{
    if (wrongAnswers <= 0)
        return std::chrono::seconds{0};
    // 2^(n-1) s, kept from growing past the longest wait before it could overflow.
    const int doublings = std::min(wrongAnswers - 1, 5);
    return std::min(std::chrono::seconds{1 << doublings}, LongestWait);
}

std::chrono::seconds UnlockBackoff::remaining() const
{
    const auto left = m_waitEnds - m_clock();
    if (left <= std::chrono::steady_clock::duration::zero())
        return std::chrono::seconds{0};
    return std::chrono::ceil<std::chrono::seconds>(left);
}

void UnlockBackoff::wrongAnswer()
{
    ++m_wrongAnswers;
    m_waitEnds = m_clock() + waitAfter(m_wrongAnswers);
}

void UnlockBackoff::reset()
{
    m_wrongAnswers = 0;
    m_waitEnds = {};
}
