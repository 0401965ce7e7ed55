#pragma once

#include "engine/OperatorLock.h"

#include <QList>
#include <QObject>

#include <memory>

class QTimer;
class QWidget;
struct Windows;

// The operator's lock of the running program, over the data folder's database: the closing window
// after an examination, the password before the register and the results, the user's activity
// that keeps operator mode open, and the check that closes the operator's windows once the seat
// was left idle. When operator mode ends (idle, or an examination begins), every box and dialog
// opened in it closes as cancelled, and the key or click that came after the idle limit is taken
// by the lock, not by the box it was meant for. Without a password set it changes nothing.
class SeatLock : public QObject
{
    Q_OBJECT
public:
    static constexpr int IdleCheckInterval = 5'000; // the longest time, in milliseconds, between two idle checks

    SeatLock(const QString &folder, Windows &windows);
    ~SeatLock() override;

    OperatorLock &lock() { return *m_lock; }

    // True when the operator's part may open now (asking for the password in examinee mode).
    bool admitsOperator(const QString &why = {});
    // An examination begins: examinee mode.
    void examinationStarted();
    // The last answer was recorded: the results window, or the closing window while locked.
    void showAfterExamination();
    // The closing window asked for the password: on to the results with the right one.
    void unlockFromClosingWindow();
    // Closes the operator's windows when the seat was left idle in operator mode.
    void lockIfIdle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Operator mode has ended: closes what was open in it, unless nothing is locked. True when it did.
    bool endOperatorMode();
    int nextCheckInterval() const;
    bool examineeMaySee(const QWidget *window) const;
    bool operatorWindowShown() const;
    void closeOperatorWindows();

    Windows &m_windows;
    std::unique_ptr<OperatorLock> m_lock;
    QTimer *m_idleTimer = nullptr;
    bool m_swallowingInput = false; // input delivered with the action that ended operator mode
};
