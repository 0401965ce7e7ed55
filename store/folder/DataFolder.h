#pragma once

#include <QString>

// The data folder: the running program file's own directory followed by "Bd/"; for an installed
// program (no "Bd/" beside it, a template installed with it), the user's own data folder, made
// from the template on first use (see DataFolderLocation). It never depends on the working directory.
namespace DataFolder {

QString path();

// Tests place their own data folder; an empty text restores the real one.
void overrideForTesting(const QString &folder);

} // namespace DataFolder
