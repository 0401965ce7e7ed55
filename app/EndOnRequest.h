#pragma once

// The program asked to end from outside (SIGTERM, SIGINT, SIGHUP: a log-out, `kill`, Ctrl+C in
// the terminal it was started from) ends in order instead of dying where it stands: an export
// or a PDF being written stops as a cancel stops it, leaving no unfinished file, every event loop
// (a dialog's among them) ends, and the program returns 128 + the signal. An examination in
// progress keeps its save points, as after a crash: the next start offers to continue it.
namespace EndOnRequest {

// From now on, for the running program; POSIX only (elsewhere nothing changes).
void install();

} // namespace EndOnRequest
