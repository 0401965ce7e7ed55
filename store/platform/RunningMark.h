#pragma once

// A mark that a copy of the program (or of its data folder tool) is running, which the Windows
// installer and uninstaller look for before they replace or remove the program's files. On
// Windows it is a named mutex held until the process ends, however it ends; elsewhere nothing.
namespace RunningMark {

// The mutex's name. build-windows.sh hands the same text to the installer (ustoyan.nsi).
inline constexpr wchar_t Name[] = L"Global\\Ustoyan.Running";

// Holds the mark for the rest of the process's life; a failure (which leaves the installer
// unwarned, not the program broken) is not reported.
void holdForLifetime();

} // namespace RunningMark
