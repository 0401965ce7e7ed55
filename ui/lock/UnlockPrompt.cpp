/*
 * Asks for the psychologist's password and turns the reply of OperatorLock into true or false,
 * telling the user how long to wait after a refusal. open() lets an unlocked lock through at once
 * and otherwise depends on confirm().
 */
#include "ui/lock/UnlockPrompt.h"

#include "engine/OperatorLock.h"
#include "ui/lock/PasswordDialog.h"
#include "ui/look/MessageBoxes.h"

#include <optional>

namespace UnlockPrompt {

QString request(const QString &why)
{
    const QString ask = QStringLiteral("Введите пароль психолога:");
    return why.isEmpty() ? ask : why + QStringLiteral("\n\n") + ask;
}

QString refusal(int waitSeconds)
{
    return QStringLiteral("Пароль неверен. Повторить ввод можно через %1 с.").arg(waitSeconds);
}

bool confirm(OperatorLock &lock, const QString &why)
{
    // A wait still running ends the call before the password box appears, so no try is made.
    if (const auto wait = lock.waitBeforeNextTry(); wait.count() > 0) {
        MessageBoxes::showPlain(refusal(int(wait.count())));
        return false;
    }
    // With no password given, the result is false without a message and tryUnlock() is not called.
    const std::optional<PasswordText> password = MessageBoxes::askPassword(request(why));
    if (!password)
        return false;
    const OperatorLock::Attempt attempt = lock.tryUnlock(*password);
    if (attempt.outcome == OperatorLock::Outcome::Unlocked)
        return true;
    MessageBoxes::showPlain(refusal(int(attempt.wait.count())));
    return false;
}

bool open(OperatorLock &lock, const QString &why)
{
    return !lock.isLocked() || confirm(lock, why);
}

} // namespace UnlockPrompt
