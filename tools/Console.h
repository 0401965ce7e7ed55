#pragma once

#include "store/crypto/PasswordText.h"

#include <QString>

#include <cstdio>
#include <memory>
#include <optional>

// The tool's console, one source per operating system (ConsolePosix.cpp, ConsoleWindows.cpp).
namespace Console {

// Makes the console show the tool's UTF-8 output as it is (a Windows console's code page is
// 866 or 1251 otherwise); nothing to do elsewhere.
void useUtf8();

// Whether `stream` is a terminal (a console window), not a file or a pipe.
bool isTerminal(FILE *stream);

// Writes `text` on `stream` (stdout or stderr): as UTF-16 to a Windows console, so that Russian
// shows whatever its code page; as UTF-8 to everything else.
void write(FILE *stream, const QString &text);

// One line of the standard input made a password by PasswordText (its problem() tells a line
// refused); nullopt at the input's end. A Windows console gives the typed UTF-16 as it is; a
// terminal, a file or a pipe gives bytes, which must be UTF-8. Nothing beyond the line is taken
// from the input, and every buffer the line passed through is wiped.
std::optional<PasswordText> readPasswordLine();

// The standard input's console stops showing what is typed (a password) for as long as this
// lives; nothing changes when the input is not a console.
class EchoOff
{
public:
    EchoOff();
    ~EchoOff();
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    struct Saved; // the console's settings as the system keeps them, restored at the end
    std::unique_ptr<Saved> m_saved;
};

} // namespace Console
