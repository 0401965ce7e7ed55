#pragma once

// A request from outside to end the program: SIGTERM, SIGINT or SIGHUP on POSIX systems; on
// Windows a console's Ctrl+C, Ctrl+Break, its closing, a log-off or a shutdown. While requests
// are caught, one is only noted (the handler sets a flag and writes a byte to a pipe, nothing
// more); long work asks requested() between its steps and stops as if cancelled, cleaning up
// after itself, and the program's event loop watches wakeDescriptor() to end in order.
namespace StopRequest {

// Catches the requests from now on, for the whole run (the program), once.
void catchRequests();

// Catches the requests for its own lifetime (one command of the tool); what was there before
// comes back afterwards.
class Caught
{
public:
    Caught();
    ~Caught();
    Caught(const Caught &) = delete;
    Caught &operator=(const Caught &) = delete;
};

bool requested();
// The signal that asked (POSIX; on Windows SIGINT for every console event); 0 before any.
int signalNumber();
// The exit status of a program that ended on the request: 128 + the signal, as shells report it.
int exitStatus();
// Readable (a byte per request) once a request came; -1 where there is none (Windows, or before
// catchRequests).
int wakeDescriptor();
// Reads the bytes waiting at wakeDescriptor(), so that a watcher is not told again.
void drain();

// Tests: forgets a request noted.
void forgetForTesting();

} // namespace StopRequest
