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

QString unreadable(const QString &cause)
{
    return QStringLiteral("Базу данных сейчас не удаётся прочитать, поэтому пароль психолога проверить нельзя, "
                          "и окна психолога закрыты. Их можно будет открыть, когда базу данных снова удастся "
                          "прочитать.\n\n%1")
        .arg(cause);
}

bool confirm(OperatorLock &lock, const QString &why)
{
    if (const std::optional<QString> &failure = lock.readFailure()) {
        MessageBoxes::showPlain(unreadable(*failure));
        return false;
    }
    if (const auto wait = lock.waitBeforeNextTry(); wait.count() > 0) {
        MessageBoxes::showPlain(refusal(int(wait.count())));
        return false;
    }
    const std::optional<PasswordText> password = MessageBoxes::askPassword(request(why));
    if (!password)
        return false;
    const OperatorLock::Attempt attempt = lock.tryUnlock(*password);
    if (attempt.outcome == OperatorLock::Outcome::Unlocked)
        return true;
    if (attempt.outcome == OperatorLock::Outcome::Unreadable) {
        MessageBoxes::showPlain(unreadable(lock.readFailure().value_or(QString())));
        return false;
    }
    MessageBoxes::showPlain(refusal(int(attempt.wait.count())));
    return false;
}

bool open(OperatorLock &lock, const QString &why)
{
    return !lock.isLockedNow() || confirm(lock, why);
}

} // namespace UnlockPrompt
