// operator-password: sets, changes or removes the operator's password of a data folder. The
// password is read from the terminal without echo (from the standard input, line by line, when
// that is not a terminal), asked twice, and never written anywhere but as its hash. What is read
// becomes the password by the rule the program's box follows too (PasswordText).
#include "engine/OperatorPassword.h"
#include "tools/Console.h"
#include "tools/Tool.h"

#include <cstdio>
#include <optional>


namespace {

// One line of the standard input, asked for with `prompt` on a terminal; nullopt at its end.
std::optional<PasswordText> readPassword(const QString &prompt)
{
    const bool terminal = Console::isTerminal(stdin);
    if (terminal)
        Console::write(stderr, prompt);
    std::optional<PasswordText> line;
    {
        std::optional<Console::EchoOff> quiet;
        if (terminal)
            quiet.emplace();
        line = Console::readPasswordLine();
    }
    if (terminal)
        Console::write(stderr, QStringLiteral("\n"));
    return line;
}

int removePassword(const OperatorPassword &password, const QString &folder)
{
    if (!password.isSet()) {
        Tool::say(QStringLiteral("Пароль психолога для папки %1 не задан: снимать нечего.").arg(folder));
        return 0;
    }
    password.remove();
    Tool::say(QStringLiteral("Пароль психолога для папки %1 снят: программа больше не закрывает результаты и список обследуемых.")
                  .arg(folder));
    return 0;
}

int setPassword(const OperatorPassword &password, const QString &folder)
{
    const bool wasSet = password.isSet();
    const std::optional<PasswordText> first = readPassword(QStringLiteral("Новый пароль психолога: "));
    if (!first)
        return Tool::fail(QStringLiteral("пароль не введён; ничего не изменено."));
    if (const std::optional<QString> why = OperatorPassword::refusal(*first))
        return Tool::fail(*why);
    const std::optional<PasswordText> second = readPassword(QStringLiteral("Повторите пароль: "));
    if (second && !second->isValid())
        return Tool::fail(second->problem());
    if (!second || !second->sameAs(*first))
        return Tool::fail(QStringLiteral("пароли не совпадают; ничего не изменено."));
    password.set(*first);
    Tool::say((wasSet ? QStringLiteral("Пароль психолога для папки %1 изменён.")
                      : QStringLiteral("Пароль психолога для папки %1 задан: результаты и список обследуемых "
                                       "открываются только с ним."))
                  .arg(folder));
    return 0;
}

} // namespace

namespace Commands {

int operatorPassword(const CommandLine &line)
{
    const QString folder = line.argument(0);
    const OperatorPassword password(folder);
    if (line.isSet(QStringLiteral("--remove")))
        return removePassword(password, folder);
    return setPassword(password, folder);
}

} // namespace Commands
