#include "tools/Console.h"

#include <termios.h>
#include <unistd.h>

namespace Console {

void useUtf8() {}

bool isTerminal(FILE *stream)
{
    return isatty(fileno(stream)) == 1;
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
