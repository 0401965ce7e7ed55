#pragma once

#include <QString>

// Where the data folder is. A program with a "Bd" folder beside it (its build or unpacked
// folder) uses that folder, as it always has. A program without one but with an installed
// template at <its folder>/../share/ustoyan/Bd is an installed program: it uses the user's own
// data folder, which is made once from the template and never replaced afterwards.
namespace DataFolderLocation {

struct Places
{
    QString programFolder;  // the running program file's folder
    QString templateFolder; // the installed template, <prefix>/share/ustoyan/Bd
    QString userFolder;     // the user's own data folder, e.g. ~/.local/share/ustoyan/Bd
};

// The places of the running program. The user folder has a fixed name rather than the
// application's name, so the program and its tool (ustoyan-bd) share it.
Places forRunningProgram();

// The data folder for `places` (ending with '/'); creates the user's folder from the template
// when an installed program starts for the first time. Raises StoreError when that fails.
QString resolve(const Places &places);

// Copies `templateFolder` to `target` through a temporary folder beside `target`, so `target`
// appears only when complete. Leaves an existing `target` alone.
void createFromTemplate(const QString &templateFolder, const QString &target);

} // namespace DataFolderLocation
