#pragma once

#include <QString>

// The few file operations the store needs beyond Qt's, in one place per operating system
// (FileSystemPosix.cpp, FileSystemWindows.cpp; CMake builds the one for the target). Failures are
// reported as errno values (ENOENT, EACCES, ...), on Windows translated from the system's codes,
// so that the texts for them are written once (BoundedFile::systemReason).
namespace FileSystem {

enum class Kind { Regular, Folder, Fifo, Device, Socket, Other };

struct Status
{
    int error = 0; // an errno value; 0 when the path was found and the fields below are set
    Kind kind = Kind::Other;
    qint64 size = 0;
};

// What `path` is (a link judged by what it reaches), found without opening it for reading.
Status status(const QString &path);

// A file opened for reading without ever waiting to be opened: a FIFO without a writer or a
// device is opened (or refused) at once, and status() then says what was really opened.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

    int openError() const { return m_error; } // 0 when open
    Status status() const;
    // Up to `size` bytes; 0 at the end; -1 on failure with `error` set to an errno value.
    qint64 read(char *buffer, qint64 size, int &error);

private:
    QString m_path;
    qintptr m_handle = -1; // a descriptor, or a Windows HANDLE
    int m_error = 0;
};

// Puts the file `from` in the place of `to` in one step, replacing a file there (readers see the
// old or the new file); 0, or an errno value when it failed.
int replaceFile(const QString &from, const QString &to);

// Makes the entries created in or removed from `folder` reach the disk; best effort, silent.
void syncFolder(const QString &folder);

// An unfinished file held by the process writing it, so that another process can tell it from
// one a killed program left behind: the hold ends with the process, however it ends (POSIX: an
// exclusive lock on the open file; Windows: the file kept open, not to be deleted meanwhile).
class HeldFile
{
public:
    // Holds the existing file `path`; held() is false when another process holds it or the path
    // no longer names the file that was opened (it was removed meanwhile). Where the file system
    // has no locks the file counts as held.
    explicit HeldFile(const QString &path);
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    bool held() const { return m_held; }
    // Before the file is renamed: Windows renames no file held open (elsewhere the hold stays).
    void releaseForRenaming();

private:
    qintptr m_handle = -1; // a descriptor, or a Windows HANDLE
    bool m_held = false;
};

// What became of an unfinished file found beside a new one of the same name.
enum class LeftFile {
    Removed, // a regular file of this user that no process held: left by a program that was killed
    InUse,   // held by a process writing it now, or unsure: left alone
    NotOwn,  // another user's, or not a regular file (a link, a folder): left alone
    Gone,    // no longer there
};
LeftFile removeIfAbandoned(const QString &path);

} // namespace FileSystem
