#include "tools/Console.h"

#include "tools/ConsoleLine.h"

#include <QByteArray>

#include <io.h>
#include <windows.h>

namespace Console {
namespace {

// A console's handle answers GetConsoleMode; a file's or a pipe's does not (_isatty would also
// count the NUL device as a terminal).
bool isConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

HANDLE handleOf(FILE *stream)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

} // namespace

void useUtf8()
{
    SetConsoleOutputCP(CP_UTF8);
}

bool isTerminal(FILE *stream)
{
    return isConsole(handleOf(stream));
}

void write(FILE *stream, const QString &text)
{
    std::fflush(stream);
    const HANDLE handle = handleOf(stream);
    if (isConsole(handle)) {
        DWORD written = 0;
        WriteConsoleW(handle, reinterpret_cast<const wchar_t *>(text.utf16()), DWORD(text.size()), &written, nullptr);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

std::optional<PasswordText> readPasswordLine()
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (isConsole(input)) {
        // What was typed, as the console keeps it (UTF-16), whatever its code page.
        const auto next = [input](char16_t &unit) {
            wchar_t typed = 0;
            DWORD got = 0;
            const bool read = ReadConsoleW(input, &typed, 1, &got, nullptr) && got == 1;
            unit = char16_t(typed);
            SecureZeroMemory(&typed, sizeof typed);
            return read;
        };
        const auto make = [](const char16_t *units, std::size_t size) { return PasswordText::fromUtf16(units, size); };
        return ConsoleLine::read<char16_t>(next, make);
    }
    // A file or a pipe: bytes, one at a time, so nothing beyond the line is taken.
    const auto next = [input](char &byte) {
        DWORD got = 0;
        return ReadFile(input, &byte, 1, &got, nullptr) && got == 1;
    };
    const auto make = [](const char *bytes, std::size_t size) { return PasswordText::fromUtf8(bytes, size); };
    return ConsoleLine::read<char>(next, make);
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
