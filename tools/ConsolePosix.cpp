#include "tools/Console.h"

#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace Console {

void useUtf8() {}

bool isTerminal(FILE *stream)
{
    return isatty(fileno(stream)) == 1;
}

static_assert(sizeof(termios) <= 64, "the saved settings fit");

EchoOff::EchoOff()
{
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return;
    std::memcpy(m_saved, &saved, sizeof saved);
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    m_active = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
}

EchoOff::~EchoOff()
{
    termios saved{};
    std::memcpy(&saved, m_saved, sizeof saved);
    if (m_active)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
}

} // namespace Console
