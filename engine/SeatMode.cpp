#include "engine/SeatMode.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

SeatMode::SeatMode(std::chrono::milliseconds idleLimit, LockClock clock)
    : m_clock(std::move(clock)), m_idleLimit(idleLimit)
{
}

SeatMode::Mode SeatMode::mode() const
{
    if (m_mode == Mode::Operator && m_clock() - m_lastActivity >= m_idleLimit)
        m_mode = Mode::Examinee;
    return m_mode;
}

void SeatMode::operatorUnlocked()
{
    m_mode = Mode::Operator;
    m_lastActivity = m_clock();
}

void SeatMode::examinationStarted()
{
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
