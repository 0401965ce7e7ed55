#include "engine/SeatMode.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <utility>

SeatMode::SeatMode(std::chrono::milliseconds idleLimit, LockClock clock)
    : m_clock(std::move(clock)), m_idleLimit(idleLimit)
{
}

SeatMode::Mode SeatMode::mode() const
{
    if (m_mode == Mode::Operator && m_clock() - m_lastActivity >= m_idleLimit) {
        m_mode = Mode::Examinee;
        m_ended = End::Idle;
    }
    return m_mode;
}

SeatMode::End SeatMode::takeEnd()
{
    mode();
    return std::exchange(m_ended, End::None);
}

std::chrono::milliseconds SeatMode::idleTimeLeft() const
{
    if (mode() != Mode::Operator)
        return std::chrono::milliseconds{0};
    return std::chrono::ceil<std::chrono::milliseconds>(m_idleLimit - (m_clock() - m_lastActivity));
}

void SeatMode::operatorUnlocked()
{
    m_mode = Mode::Operator;
    m_ended = End::None;
    m_lastActivity = m_clock();
}

void SeatMode::examinationStarted()
{
    if (mode() == Mode::Operator)
        m_ended = End::Examination;
    m_mode = Mode::Examinee;
}

void SeatMode::activity()
{
    if (mode() == Mode::Operator)
        m_lastActivity = m_clock();
}

std::chrono::milliseconds SeatMode::idleLimitFrom(const QString &iniFile)
{
    const QSettings settings(iniFile, QSettings::IniFormat);
    bool ok = false;
    const int minutes = settings.value(QStringLiteral("lock/idle_minutes")).toInt(&ok);
    if (ok && minutes > 0)
        return std::chrono::minutes{minutes};
    return DefaultIdleLimit;
}

QString SeatMode::standardSettingsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("ustoyan/ustoyan.ini"));
}
