#include "engine/OperatorLock.h"

#include <exception>

OperatorLock::OperatorLock(const QString &folder, std::chrono::milliseconds idleLimit, LockClock clock)
    : m_password(folder), m_mode(idleLimit, clock), m_backoff(clock)
{
}

void OperatorLock::setClock(const LockClock &clock)
{
    m_mode.setClock(clock);
    m_backoff.setClock(clock);
}

bool OperatorLock::passwordSet()
{
    try {
        m_lastKnownSet = m_password.isSet();
    } catch (const std::exception &) {
        // The database's own failure is reported where the windows use its tables.
    }
    return m_lastKnownSet;
}

bool OperatorLock::isLocked()
{
    return !m_mode.isOperator() && passwordSet();
}

OperatorLock::Attempt OperatorLock::tryUnlock(const PasswordText &password)
{
    if (const std::chrono::seconds wait = m_backoff.remaining(); wait.count() > 0)
        return {Outcome::TooSoon, wait};
    if (!m_password.matches(password)) {
        m_backoff.wrongAnswer();
        return {Outcome::Wrong, m_backoff.remaining()};
    }
    m_backoff.reset();
    m_mode.operatorUnlocked();
    return {Outcome::Unlocked, std::chrono::seconds{0}};
}
