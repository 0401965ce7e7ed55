/*
 * Turns SIGTERM, SIGINT and SIGHUP into a flag that work can poll and a pipe that an event loop
 * can watch. One handler serves both catchRequests() and Caught; it stores the signal number, then
 * writes a byte. The pipe is made once and stays open, so a later Caught reuses it.
 */
#include "store/platform/StopRequest.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace StopRequest {
namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t asked = 0;
std::atomic<int> wakeWrite{-1};
std::atomic<int> wakeRead{-1};

// Async-signal-safe: a flag and one byte, errno kept for the code the signal interrupted.
extern "C" void noteRequest(int signal)
{
    asked = signal;
    const int saved = errno;
    if (const int fd = wakeWrite.load(); fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

void makePipe()
{
    // If no pipe can be made, both descriptors stay -1 and requests are still noted in the flag.
    if (wakeRead.load() >= 0)
        return;
    int fds[2];
    // Non-blocking at both ends: a full pipe cannot hang the handler, and drain() stops once the
    // pipe is empty.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    wakeRead = fds[0];
    wakeWrite = fds[1];
}

struct sigaction handlerAction()
{
    struct sigaction action {};
    action.sa_handler = noteRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return action;
}

struct sigaction previous[3];

} // namespace

void catchRequests()
{
    static bool caught = false;
    if (std::exchange(caught, true))
        return;
    makePipe();
    const struct sigaction action = handlerAction();
    for (const int signal : Signals)
        ::sigaction(signal, &action, nullptr);
}

Caught::Caught()
{
    makePipe();
    const struct sigaction action = handlerAction();
    for (int i = 0; i < 3; ++i)
        ::sigaction(Signals[i], &action, &previous[i]);
}

Caught::~Caught()
{
    for (int i = 0; i < 3; ++i)
        ::sigaction(Signals[i], &previous[i], nullptr);
}

bool requested()
{
    return asked != 0;
}

int signalNumber()
{
    return asked;
}

int exitStatus()
{
    // SIGTERM is 15, so it gives 143.
    return 128 + asked;
}

int wakeDescriptor()
{
    return wakeRead.load();
}

void drain()
{
    char bytes[64];
    if (const int fd = wakeRead.load(); fd >= 0)
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
}

void forgetForTesting()
{
    drain();
    asked = 0;
}

} // namespace StopRequest
