/*
 * Adds two actions to a menu and runs the dialogs behind them. Setting goes through the present
 * password, the new one and its repetition, and the new one is stored after all of them have
 * passed, so leaving at an earlier step keeps the password as it was. Removing asks for the
 * present password and then for a yes. Whether a password is set is asked of the lock each time
 * and not kept here.
 */
#include "ui/lock/OperatorPasswordMenu.h"

#include "engine/OperatorLock.h"
#include "ui/look/Guard.h"
#include "ui/lock/PasswordDialog.h"
#include "ui/look/MessageBoxes.h"
#include "ui/lock/UnlockPrompt.h"

#include <QMenu>

#include <optional>

// The menu is the QObject parent and deletes this object with itself; the lock is held by
// reference and has to outlive it.
OperatorPasswordMenu::OperatorPasswordMenu(QMenu &menu, OperatorLock &lock) : QObject(&menu), m_lock(lock)
{
    menu.addSeparator();
    m_set = menu.addAction(QStringLiteral("Задать пароль психолога…"));
    m_remove = menu.addAction(QStringLiteral("Снять пароль психолога…"));
    connect(m_set, &QAction::triggered, this, [this] { Guard::guarded([this] { setPassword(); }); });
    connect(m_remove, &QAction::triggered, this, [this] { Guard::guarded([this] { removePassword(); }); });
    connect(&menu, &QMenu::aboutToShow, this, [this] { Guard::guarded([this] { showState(); }); });
}

void OperatorPasswordMenu::showState()
{
    m_set->setText(m_lock.passwordSet() ? QStringLiteral("Изменить пароль психолога…")
                                        : QStringLiteral("Задать пароль психолога…"));
}

bool OperatorPasswordMenu::currentPasswordGiven(const QString &why)
{
    // With no password set the || stops at its left side and no prompt opens.
    return !m_lock.passwordSet() || UnlockPrompt::confirm(m_lock, why);
}

void OperatorPasswordMenu::setPassword()
{
    if (!currentPasswordGiven(QStringLiteral("Чтобы изменить пароль психолога, введите действующий.")))
        return;
    const std::optional<PasswordText> first = MessageBoxes::askPassword(
        QStringLiteral("Новый пароль психолога.\nС ним после обследования открывается только окно его "
                       "завершения, а результаты и список обследуемых — после ввода пароля.\n\nНовый пароль:"));
    if (!first)
        return;
    // Checked before the repetition is asked for, so nobody types a refused password twice.
    if (const std::optional<QString> why = OperatorPassword::refusal(*first)) {
        MessageBoxes::showPlain(*why);
        return;
    }
    const std::optional<PasswordText> second = MessageBoxes::askPassword(QStringLiteral("Повторите новый пароль:"));
    if (!second)
        return;
    if (!second->sameAs(*first)) {
        MessageBoxes::showPlain(QStringLiteral("Пароли не совпадают. Пароль психолога не изменён."));
        return;
    }
    m_lock.password().set(*first);
    // Comes after set, so the lock is told of the unlocking with the new password in place.
    m_lock.operatorUnlocked();
    // duration_cast drops the remainder: a limit of 150 seconds would read as 2 minutes.
    MessageBoxes::showPlain(QStringLiteral("Пароль психолога задан. Он понадобится после следующего обследования "
                                           "и после %1 мин без работы с программой.")
                                .arg(std::chrono::duration_cast<std::chrono::minutes>(m_lock.mode().idleLimit()).count()));
}

void OperatorPasswordMenu::removePassword()
{
    // Tested here rather than through currentPasswordGiven, which answers true when none is set.
    if (!m_lock.passwordSet()) {
        MessageBoxes::showPlain(QStringLiteral("Пароль психолога не задан."));
        return;
    }
    if (!UnlockPrompt::confirm(m_lock, QStringLiteral("Чтобы снять пароль психолога, введите его.")))
        return;
    if (!MessageBoxes::question(QStringLiteral("Снять пароль психолога? Тогда результаты и список обследуемых "
                                               "будут открыты каждому, кто сидит за компьютером.")))
        return;
    m_lock.password().remove();
    m_lock.passwordSet();
    MessageBoxes::showPlain(QStringLiteral("Пароль психолога снят."));
}
