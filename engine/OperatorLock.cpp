#include "engine/OperatorLock.h"

#include "store/database/DatabaseIdentity.h"
#include "store/files/LocalSqliteFile.h"
#include "store/files/LockStateFile.h"

#include <exception>
#include <utility>

namespace {

// What the user's lock-state file remembers of the database; nothing when it cannot be read.
std::optional<bool> rememberedPassword(const QString &place)
{
    try {
        return LockStateFile().passwordSet(place);
    } catch (const LocalSqliteFile::Fault &) {
        return std::nullopt;
    }
}

void remember(const QString &place, const QString &id, bool set)
{
    try {
        LockStateFile().rememberPassword(place, id, set);
    } catch (const LocalSqliteFile::Fault &) {
        // Not remembered: a later start with the database out of reach knows nothing, which locks as well.
    }
}

} // namespace

OperatorLock::OperatorLock(const QString &folder, std::chrono::milliseconds idleLimit, LockClock clock)
    : m_password(folder)
    , m_place(DatabaseIdentity::placeOfDataFolder(folder))
    , m_mode(idleLimit, clock)
    , m_backoff(m_place, clock)
{
    m_rememberedAsSet = rememberedPassword(m_place).value_or(false);
    if (m_rememberedAsSet)
        m_known = Knowledge::Set;
}

void OperatorLock::setClock(const LockClock &clock)
{
    m_mode.setClock(clock);
    m_backoff.setClock(clock);
}

std::optional<OperatorPassword::Stored> OperatorLock::readStored()
{
    // A database that did not open is not asked (it would only wait and fail): the seat knows
    // what it knew, and a password not known to be absent keeps it locked.
    if (m_databaseHeld) {
        m_readFailure = QStringLiteral("база данных сейчас недоступна (занята другой программой или сервер не отвечает)");
        return std::nullopt;
    }
    try {
        OperatorPassword::Stored stored = m_password.read();
        learn(stored);
        return stored;
    } catch (const std::exception &error) {
        m_readFailure = QString::fromUtf8(error.what());
    } catch (...) {
        m_readFailure = QStringLiteral("Непредвиденная ошибка");
    }
    return std::nullopt;
}

void OperatorLock::learn(const OperatorPassword::Stored &stored)
{
    m_readFailure.reset();
    const Knowledge known = stored.isSet() ? Knowledge::Set : Knowledge::NotSet;
    // Written only when it changes what the file holds, not at every look.
    if (known != m_known || stored.isSet() != m_rememberedAsSet) {
        remember(m_place, stored.databaseId, stored.isSet());
        m_rememberedAsSet = stored.isSet();
    }
    m_known = known;
}

OperatorLock::Knowledge OperatorLock::refresh()
{
    readStored();
    return m_known;
}

bool OperatorLock::isLocked()
{
    return !m_mode.isOperator() && refresh() != Knowledge::NotSet;
}

bool OperatorLock::isLockedNow()
{
    const bool wasHeld = std::exchange(m_databaseHeld, false);
    const bool locked = isLocked();
    m_databaseHeld = wasHeld && m_readFailure.has_value();
    return locked;
}

OperatorLock::Attempt OperatorLock::tryUnlock(const PasswordText &password)
{
    if (const std::chrono::seconds wait = m_backoff.remaining(); wait.count() > 0)
        return {Outcome::TooSoon, wait};
    // The hash is read before the try is counted: a database out of reach costs no wait.
    const std::optional<OperatorPassword::Stored> stored = readStored();
    if (!stored)
        return {Outcome::Unreadable, std::chrono::seconds{0}};
    if (!m_backoff.claimTry())
        return {Outcome::TooSoon, m_backoff.remaining()};
    if (!stored->matches(password))
        return {Outcome::Wrong, m_backoff.remaining()};
    m_backoff.forgive();
    m_mode.operatorUnlocked();
    return {Outcome::Unlocked, std::chrono::seconds{0}};
}
