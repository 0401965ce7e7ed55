#pragma once

#include <optional>

// What the command line settles before the application object is made, so without a display:
// the help and the version are printed, and a start with no display to show the windows on ends
// with one Russian line instead of Qt's own stop.
namespace StartArguments {

// The exit status when the program ends here, nothing when it goes on to its windows.
std::optional<int> handle(int argc, char *argv[]);

} // namespace StartArguments
