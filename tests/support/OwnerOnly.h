#pragma once

#include <QString>

// Whether a file or folder the program made for a person's data is its user's alone, read back
// from the system: on POSIX its mode is exactly 0700 (a folder) or 0600 (a file); on Windows its
// access list allows the user and the system, nobody else.
// `why` says what was found otherwise.
bool isOwnerOnly(const QString &path, QString *why);
