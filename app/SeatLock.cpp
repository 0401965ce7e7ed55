#include "app/SeatLock.h"

#include "app/Windows.h"
#include "engine/SeatMode.h"
#include "ui/views/BandReport.h"
#include "ui/lock/ClosingWindow.h"
#include "ui/look/Guard.h"
#include "ui/look/ModalDialogs.h"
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
    // What is known of the password is learnt at once, while the windows are made: a seat whose
    // database says "no password" then keeps its routes when the database goes away later.
    m_lock->refresh();
    qApp->installEventFilter(this);
    m_idleTimer = new QTimer(windows.form1);
    m_idleTimer->setObjectName(QStringLiteral("operatorIdleLock"));
    m_idleTimer->setInterval(nextCheckInterval());
    connect(m_idleTimer, &QTimer::timeout, this, [this] { Guard::guarded([this] { lockIfIdle(); }); });
    m_idleTimer->start();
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
    if (m_lock->takeOperatorModeEnd() != SeatMode::End::None)
        endOperatorMode();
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

bool SeatLock::endOperatorMode()
{
    if (!m_lock->isLocked())
        return false;
    ModalDialogs::cancelAll();
    closeOperatorWindows();
    return true;
}

// The next check comes when operator mode would reach the idle limit, and at least every
// IdleCheckInterval (a window of the operator's shown in examinee mode, a limit made shorter).
int SeatLock::nextCheckInterval() const
{
    using std::chrono::milliseconds;
    const SeatMode &mode = m_lock->mode();
    const milliseconds longest = std::min(milliseconds{IdleCheckInterval}, std::max(mode.idleLimit(), milliseconds{1}));
    if (!mode.isOperator())
        return int(longest.count());
    return int(std::clamp(mode.idleTimeLeft() + milliseconds{1}, milliseconds{1}, longest).count());
}

void SeatLock::lockIfIdle()
{
    if (m_lock->takeOperatorModeEnd() != SeatMode::End::None)
        endOperatorMode();
    else if (operatorWindowShown() && m_lock->isLocked())
        closeOperatorWindows();
    m_idleTimer->setInterval(nextCheckInterval());
}

namespace {

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

bool isActivity(QEvent::Type type)
{
    return isInput(type) && type != QEvent::KeyRelease && type != QEvent::MouseButtonRelease;
}

} // namespace

// Whatever the user does with the keyboard or the mouse keeps operator mode open. The action that
// comes after the idle limit ends it instead: that action, and the rest of the input delivered
// with it (the key press after its shortcut check, the release after a press), reach nothing.
bool SeatLock::eventFilter(QObject *watched, QEvent *event)
{
    if (!isInput(event->type()))
        return QObject::eventFilter(watched, event);
    if (m_swallowingInput) {
        event->accept();
        return true;
    }
    if (!isActivity(event->type()))
        return false;
    m_lock->activity();
    const SeatMode::End end = m_lock->takeOperatorModeEnd();
    if (end == SeatMode::End::None)
        return false;
    bool ended = false;
    Guard::guarded([&] { ended = endOperatorMode(); });
    // An examination begun elsewhere (a continued one) is the examinee's: their action goes on.
    if (!ended || end != SeatMode::End::Idle)
        return false;
    m_swallowingInput = true;
    QMetaObject::invokeMethod(this, [this] { m_swallowingInput = false; }, Qt::QueuedConnection);
    event->accept(); // a shortcut override taken: no shortcut either
    return true;
}
