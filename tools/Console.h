#pragma once

#include <cstdio>
#include <memory>

// The tool's console, one source per operating system (ConsolePosix.cpp, ConsoleWindows.cpp).
namespace Console {

// Makes the console show the tool's UTF-8 output as it is (a Windows console's code page is
// 866 or 1251 otherwise); nothing to do elsewhere.
void useUtf8();

// Whether `stream` is a terminal (a console window), not a file or a pipe.
bool isTerminal(FILE *stream);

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
