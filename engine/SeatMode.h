#pragma once

#include "engine/LockClock.h"

#include <QString>

#include <chrono>

// Who the seat serves at the moment, when an operator's password is set. Examinee mode: only the
// examination is open. Operator mode: everything, from the right password until the next
// examination starts or the seat is left idle for the idle limit. A new seat begins in examinee mode.
class SeatMode
{
public:
    enum class Mode { Examinee, Operator };

    static constexpr std::chrono::minutes DefaultIdleLimit{10};

    explicit SeatMode(std::chrono::milliseconds idleLimit = DefaultIdleLimit, LockClock clock = steadyLockClock());
    void setClock(LockClock clock) { m_clock = std::move(clock); }

    // The mode now: operator mode left idle for the idle limit is examinee mode again, for good.
    Mode mode() const;
    bool isOperator() const { return mode() == Mode::Operator; }

    void operatorUnlocked();
    void examinationStarted();
    // The user did something: the idle time starts again (in operator mode not yet over).
    void activity();

    // How operator mode has ended since the last call, if it has: what was opened in it is to close now.
    enum class End { None, Idle, Examination };
    End takeEnd();

    std::chrono::milliseconds idleLimit() const { return m_idleLimit; }
    void setIdleLimit(std::chrono::milliseconds limit) { m_idleLimit = limit; }
    // How long operator mode has left before the idle limit; zero outside it.
    std::chrono::milliseconds idleTimeLeft() const;

    // The idle limit set in the user's settings file (group "lock", key "idle_minutes", a whole
    // positive number of minutes); the default when missing or not such a number.
    static std::chrono::milliseconds idleLimitFrom(const QString &iniFile);
    // ~/.config/ustoyan/ustoyan.ini (the user's configuration folder).
    static QString standardSettingsFile();

private:
    LockClock m_clock;
    std::chrono::milliseconds m_idleLimit;
    mutable Mode m_mode = Mode::Examinee;
    mutable End m_ended = End::None;
    std::chrono::steady_clock::time_point m_lastActivity{};
};
