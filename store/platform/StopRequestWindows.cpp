#include "store/platform/StopRequest.h"

#include <atomic>
#include <csignal>
#include <windows.h>

namespace StopRequest {
namespace {

std::atomic<int> asked{0};

// Runs on a thread of its own. For a closing console, a log-off or a shutdown the system ends
// the process soon after this returns: the work is given a moment to stop and clean up first.
BOOL WINAPI noteRequest(DWORD event)
{
    asked = SIGINT;
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(2000);
    return TRUE;
}

} // namespace

void catchRequests()
{
    SetConsoleCtrlHandler(noteRequest, TRUE);
}

Caught::Caught()
{
    SetConsoleCtrlHandler(noteRequest, TRUE);
}

Caught::~Caught()
{
    SetConsoleCtrlHandler(noteRequest, FALSE);
}

bool requested()
{
    return asked.load() != 0;
}

int signalNumber()
{
    return asked.load();
}

int exitStatus()
{
    return 128 + asked.load();
}

int wakeDescriptor()
{
    return -1;
}

void drain()
{
}

void forgetForTesting()
{
    asked = 0;
}

} // namespace StopRequest
