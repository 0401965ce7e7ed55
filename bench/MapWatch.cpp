// Starts a program and reports, from outside it, how long it took until a top-level window whose
// title contains a given text was mapped on the X server, and the program's peak memory then.
//
//   bench-map-watch TITLE PROGRAM [ARGS...]   prints "MILLISECONDS PEAK_KIB"
//
// The watcher listens to the root window's map events before it starts the program, so the time
// is the server's own moment of mapping, seen within well under a millisecond; with no window
// manager on the server (Xvfb) top-level windows are the root's own children.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto Patience = std::chrono::seconds(60);

std::string windowTitle(Display *display, Window window)
{
    const Atom utf8Name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, utf8Name, 0, 1024, False, utf8String, &type, &format, &count,
                           &remaining, &data) == Success && data) {
        title.assign(reinterpret_cast<char *>(data), count);
        XFree(data);
    }
    if (title.empty()) {
        char *name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

long peakKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

pid_t start(char **argv)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    return pid;
}

// Waits for the map of a window with `title` in its title; false when the program ended or
// the patience ran out first.
bool waitForMap(Display *display, const std::string &title, pid_t pid)
{
    const Clock::time_point deadline = Clock::now() + Patience;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && windowTitle(display, event.xmap.window).find(title) != std::string::npos)
                return true;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        poll(&connection, 1, 100);
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TITLE PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point launched = Clock::now();
    const pid_t pid = start(argv + 2);
    const bool mapped = waitForMap(display, argv[1], pid);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
    const long peak = peakKib(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    if (!mapped) {
        std::fprintf(stderr, "no window titled \"%s\" was mapped\n", argv[1]);
        return 1;
    }
    std::printf("%.3f %ld\n", ms, peak);
    return 0;
}
