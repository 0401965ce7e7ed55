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

} // namespace FileSystem
