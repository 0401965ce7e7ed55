#include "tools/Console.h"

#include <io.h>
#include <windows.h>

namespace Console {

void useUtf8()
{
    SetConsoleOutputCP(CP_UTF8);
}

// A console's handle answers GetConsoleMode; a file's or a pipe's does not (_isatty would also
// count the NUL device as a terminal).
bool isTerminal(FILE *stream)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

struct EchoOff::Saved
{
    DWORD mode;
};

EchoOff::EchoOff()
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode) && SetConsoleMode(input, mode & ~DWORD(ENABLE_ECHO_INPUT)))
        m_saved = std::make_unique<Saved>(Saved{mode});
}

EchoOff::~EchoOff()
{
    if (m_saved)
        SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), m_saved->mode);
}

} // namespace Console
