#include "app/SeatLock.h"

#include "app/Windows.h"
#include "engine/SeatMode.h"
#include "ui/views/BandReport.h"
#include "ui/lock/ClosingWindow.h"
#include "ui/look/Guard.h"
#include "ui/lock/PasswordDialog.h"
#include "ui/lock/UnlockPrompt.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/windows/Unit3.h"
#include "ui/windows/Unit5.h"
#include "ui/windows/Unit6.h"
#include "ui/windows/Unit7.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

SeatLock::SeatLock(const QString &folder, Windows &windows)
    : m_windows(windows)
    , m_lock(std::make_unique<OperatorLock>(folder, SeatMode::idleLimitFrom(SeatMode::standardSettingsFile())))
{
    qApp->installEventFilter(this);
    auto *timer = new QTimer(windows.form1);
    timer->setObjectName(QStringLiteral("operatorIdleLock"));
    timer->setInterval(IdleCheckInterval);
    connect(timer, &QTimer::timeout, this, [this] { Guard::guarded([this] { lockIfIdle(); }); });
    timer->start();
}

SeatLock::~SeatLock()
{
    qApp->removeEventFilter(this);
}

bool SeatLock::admitsOperator(const QString &why)
{
    return UnlockPrompt::open(*m_lock, why);
}

void SeatLock::examinationStarted()
{
    m_lock->examinationStarted();
}

void SeatLock::showAfterExamination()
{
    m_windows.form2->hide();
    if (m_lock->isLocked())
        m_windows.closing->show();
    else
        m_windows.form5->show();
}

void SeatLock::unlockFromClosingWindow()
{
    if (!admitsOperator())
        return;
    m_windows.closing->hide();
    m_windows.form5->show();
}

// The windows an examinee may see: the start window with its about window, the instruction, the
// questions and the closing window, and the program's message boxes, the password box and
// tool tips. Every other window shown (the results, the register, a reference text, a view, a
// preview, a file dialog or a menu) belongs to the operator.
bool SeatLock::examineeMaySee(const QWidget *window) const
{
    // A window not made yet is none of them (and is not made for the question).
    const QList<const QWidget *> examinees{m_windows.form1, m_windows.form2, m_windows.form3.ifMade(),
                                           m_windows.form7.ifMade(), m_windows.closing.ifMade()};
    return examinees.contains(window) || qobject_cast<const QMessageBox *>(window)
           || qobject_cast<const PasswordDialog *>(window) || window->windowType() == Qt::ToolTip;
}

bool SeatLock::operatorWindowShown() const
{
    const QWidgetList shown = QApplication::topLevelWidgets();
    return std::any_of(shown.begin(), shown.end(),
                       [this](const QWidget *window) { return window->isVisible() && !examineeMaySee(window); });
}

void SeatLock::closeOperatorWindows()
{
    if (Form6 *conclusion = m_windows.form6.ifMade())
        conclusion->QuickRep1->closePreview();
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && !examineeMaySee(window))
            window->hide(); // hidden, not closed: closing the results window would end the run
    const QList<const QWidget *> places{m_windows.form1, m_windows.form2, m_windows.form3.ifMade(),
                                        m_windows.closing.ifMade()};
    if (std::none_of(places.begin(), places.end(), [](const QWidget *window) { return window && window->isVisible(); }))
        m_windows.form1->show();
}

void SeatLock::lockIfIdle()
{
    if (operatorWindowShown() && m_lock->isLocked())
        closeOperatorWindows();
}

// Whatever the user does with the keyboard or the mouse keeps operator mode open.
bool SeatLock::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        m_lock->activity();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
