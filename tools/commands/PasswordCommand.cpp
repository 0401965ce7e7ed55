// operator-password: sets, changes or removes the operator's password of a data folder. The
// password is read from the terminal without echo (from the standard input, line by line, when
// that is not a terminal), asked twice, and never written anywhere but as its hash.
#include "engine/OperatorPassword.h"
#include "tools/Tool.h"

#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// The terminal stops echoing for as long as this lives.
class EchoOff
{
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (m_active)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    termios m_saved{};
    bool m_active = false;
};

// One line of the standard input, asked for with `prompt` on a terminal; nullopt at its end.
std::optional<QString> readPassword(const QString &prompt)
{
    const bool terminal = isatty(STDIN_FILENO);
    if (terminal)
        QTextStream(stderr) << prompt;
    std::string line;
    bool read = false;
    {
        const std::optional<EchoOff> quiet = terminal ? std::make_optional<EchoOff>() : std::nullopt;
        read = bool(std::getline(std::cin, line));
    }
    if (terminal)
        QTextStream(stderr) << '\n';
    if (!read)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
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
    const std::optional<QString> first = readPassword(QStringLiteral("Новый пароль психолога: "));
    if (!first)
        return Tool::fail(QStringLiteral("пароль не введён; ничего не изменено."));
    if (const std::optional<QString> why = OperatorPassword::refusal(*first))
        return Tool::fail(*why);
    const std::optional<QString> second = readPassword(QStringLiteral("Повторите пароль: "));
    if (!second || *second != *first)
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
