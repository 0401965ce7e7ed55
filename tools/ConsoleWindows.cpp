#include "tools/Console.h"

#include <cstring>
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

EchoOff::EchoOff()
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode))
        return;
    std::memcpy(m_saved, &mode, sizeof mode);
    m_active = SetConsoleMode(input, mode & ~DWORD(ENABLE_ECHO_INPUT)) != 0;
}

EchoOff::~EchoOff()
{
    DWORD mode = 0;
    std::memcpy(&mode, m_saved, sizeof mode);
    if (m_active)
        SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), mode);
}

} // namespace Console
