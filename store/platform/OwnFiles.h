#pragma once

#include <QByteArray>
#include <QString>

// Files and folders that are the user's alone from the moment they exist, in one place per
// operating system (OwnFilesPosix.cpp: modes 0700 and 0600 whatever the umask; OwnFilesWindows.cpp:
// an access list naming only the user and the system, not inherited from the folder). Each call
// answers 0 or an errno value (EEXIST when something is at the path already), and never follows
// a link at the last step of its path.
namespace OwnFiles {

// Makes the one folder `path` (its parent exists).
int makeFolder(const QString &path);

// Creates `path` as a new, empty file; nothing that is there is opened or changed.
int createFile(const QString &path);

// Makes the existing file `path` (one copied or renamed into place) the user's alone.
int restrict(const QString &path);

// Writes `content` into the existing, empty file `path` and makes it reach the disk.
int writeDurably(const QString &path, const QByteArray &content);

// Gives the complete file `from` the name `to`, which must be free: nothing there is replaced.
int moveToFreeName(const QString &from, const QString &to);

} // namespace OwnFiles
