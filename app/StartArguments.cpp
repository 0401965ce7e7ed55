#include "app/StartArguments.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QtGlobal>

#include <cstdio>

namespace StartArguments {

namespace {

const char *const Help =
    "Использование: ustoyan [--help | --version]\n"
    "Программа «Устоянь»: психологическое обследование многоуровневым личностным опросником.\n"
    "Без параметров открывает начальное окно программы.\n"
    "\n"
    "  -h, --help     вывести эту справку и выйти\n"
    "      --version  вывести версию программы и выйти\n"
    "\n"
    "Данные хранятся в папке Bd рядом с программой, а у установленной программы — в папке\n"
    "~/.local/share/ustoyan/Bd. Папку данных обслуживает команда ustoyan-bd (ustoyan-bd --help).\n";

const char *const Version = "ustoyan (Устоянь) " USTOYAN_VERSION "\n";

const char *const NoDisplay =
    "ustoyan: нет графического дисплея (переменные DISPLAY и WAYLAND_DISPLAY не заданы); "
    "программу нужно запускать в графическом сеансе.\n";

bool given(int argc, char *argv[], const QByteArrayList &options)
{
    for (int i = 1; i < argc; ++i)
        if (options.contains(QByteArray(argv[i])))
            return true;
    return false;
}

// The platform Qt will use: "-platform NAME" on the command line, else QT_QPA_PLATFORM; empty
// when neither names one (Qt then takes the desktop's, xcb or wayland).
QByteArray chosenPlatform(int argc, char *argv[])
{
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "-platform")
            return argv[i + 1];
    return qgetenv("QT_QPA_PLATFORM");
}

// A start on X11 (chosen or by default) with neither an X display nor a Wayland one named. A
// platform chosen otherwise (offscreen, wayland with its default socket, ...) is left to Qt.
bool displayMissing(int argc, char *argv[])
{
    const QByteArray platform = chosenPlatform(argc, argv);
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return false;
    if (given(argc, argv, {"-display"}) || !qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    return platform.isEmpty() ? qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") : true;
}

int print(std::FILE *stream, const char *text, int status)
{
    std::fputs(text, stream);
    return status;
}

} // namespace

std::optional<int> handle(int argc, char *argv[])
{
    if (given(argc, argv, {"--help", "-h"}))
        return print(stdout, Help, 0);
    if (given(argc, argv, {"--version"}))
        return print(stdout, Version, 0);
    if (displayMissing(argc, argv))
        return print(stderr, NoDisplay, 1);
    return std::nullopt;
}

} // namespace StartArguments
