#pragma once

#include <QByteArray>
#include <QString>

// What the program and its tool make for a person's data is that user's alone, whatever the
// umask: every folder they create 0700, every file holding personal data (a database, a backup,
// the outbox, a journal, the last-resort file, the delivery log) 0600. A file is private from the
// moment it exists, never made first and restricted afterwards, so no other user can open it in
// between and keep reading. Exports and PDFs are not made here: they follow the user's umask.
namespace PrivateFiles {

// Makes `folder` and its missing parents; each folder made here is 0700. A folder that exists
// already is left as it is. False when it cannot be made.
bool makeFolder(const QString &folder);

// Creates `path` as a new, empty file, 0600. Nothing that exists at `path` is opened or changed,
// not even a link: then, or when it cannot be made, false with errno set (EEXIST when something
// is there).
bool createFile(const QString &path);

// Creates `path` as above unless something is there already, which is left alone (another
// process's new file among them). A SQLite database is made so before SQLite opens it, as SQLite
// would make it with the umask; its journal and write-ahead files take the database file's mode.
// False (errno set) when it cannot be made.
bool createIfMissing(const QString &path);

// Sets an existing file, one copied or renamed into place, to 0600. False when it cannot.
bool makePrivate(const QString &path);

// Writes `content` as the new file `path`: private from its first byte and complete or absent
// (written under a hidden temporary name beside it, synchronised, then renamed). An existing
// file is never replaced. False when it cannot be written.
bool writeNewFile(const QString &path, const QByteArray &content);

} // namespace PrivateFiles
