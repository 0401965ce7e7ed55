#include "tools/Console.h"

#include "tools/ConsoleLine.h"

#include <QByteArray>

#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace Console {

void useUtf8() {}

bool isTerminal(FILE *stream)
{
    return isatty(fileno(stream)) == 1;
}

void write(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

std::optional<PasswordText> readPasswordLine()
{
    // One byte at a time straight from the descriptor: no stdio buffer keeps a copy, and the
    // second line stays in the input for the second question.
    const auto next = [](char &byte) {
        ssize_t got = 0;
        do
            got = ::read(STDIN_FILENO, &byte, 1);
        while (got < 0 && errno == EINTR);
        return got == 1;
    };
    const auto make = [](const char *bytes, std::size_t size) { return PasswordText::fromUtf8(bytes, size); };
    return ConsoleLine::read<char>(next, make);
}

struct EchoOff::Saved
{
    termios settings;
};

EchoOff::EchoOff()
{
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return;
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0)
        m_saved = std::make_unique<Saved>(Saved{saved});
}

EchoOff::~EchoOff()
{
    if (m_saved)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved->settings);
}

} // namespace Console
