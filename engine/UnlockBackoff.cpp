#include "engine/UnlockBackoff.h"

#include "store/files/LockStateFile.h"
#include "store/files/LocalSqliteFile.h"

#include <QDateTime>

#include <algorithm>

UnlockBackoff::UnlockBackoff(QString place, LockClock clock) : m_place(std::move(place))
{
    setClock(std::move(clock));
}

void UnlockBackoff::setClock(LockClock clock)
{
    m_clock = std::move(clock);
    m_steadyAnchor = m_clock();
    m_wallAnchorMs = QDateTime::currentMSecsSinceEpoch();
}

std::chrono::seconds UnlockBackoff::waitAfter(int wrongAnswers)
{
    if (wrongAnswers <= 0)
        return std::chrono::seconds{0};
    // 2^(n-1) s, kept from growing past the longest wait before it could overflow.
    const int doublings = std::min(wrongAnswers - 1, 5);
    return std::min(std::chrono::seconds{1 << doublings}, LongestWait);
}

qint64 UnlockBackoff::nowMs() const
{
    return m_wallAnchorMs + std::chrono::duration_cast<std::chrono::milliseconds>(m_clock() - m_steadyAnchor).count();
}

// A last try that lies in the future (the computer's clock was put back) waits no longer than
// its whole wait.
std::chrono::milliseconds UnlockBackoff::left(const Tally &tally) const
{
    const std::chrono::milliseconds wait = waitAfter(tally.inARow);
    const std::chrono::milliseconds remaining{tally.lastAtMs + wait.count() - nowMs()};
    return std::clamp(remaining, std::chrono::milliseconds{0}, wait);
}

UnlockBackoff::Tally UnlockBackoff::current() const
{
    if (!m_place.isEmpty()) {
        try {
            const LockStateFile::Tries kept = LockStateFile().tries(m_place);
            // The longer of the two: a count this object made while the file could not be used stands.
            const Tally fromFile{kept.inARow, kept.lastAtMs};
            return left(fromFile) >= left(m_own) ? fromFile : m_own;
        } catch (const LocalSqliteFile::Fault &) {
        }
    }
    return m_own;
}

std::chrono::seconds UnlockBackoff::remaining() const
{
    return std::chrono::ceil<std::chrono::seconds>(left(current()));
}

bool UnlockBackoff::claimTry()
{
    if (left(m_own).count() > 0)
        return false;
    const qint64 now = nowMs();
    if (!m_place.isEmpty()) {
        try {
            const std::optional<LockStateFile::Tries> claimed = LockStateFile().claimTry(
                m_place, now, [this](const LockStateFile::Tries &tries) { return left({tries.inARow, tries.lastAtMs}).count() == 0; });
            if (!claimed)
                return false;
            m_own = {claimed->inARow, claimed->lastAtMs};
            return true;
        } catch (const LocalSqliteFile::Fault &) {
        }
    }
    m_own = {m_own.inARow + 1, now};
    return true;
}

void UnlockBackoff::forgive()
{
    m_own = {};
    if (m_place.isEmpty())
        return;
    try {
        LockStateFile().forgiveTries(m_place);
    } catch (const LocalSqliteFile::Fault &) {
    }
}
