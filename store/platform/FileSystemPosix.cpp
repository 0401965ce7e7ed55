#include "store/platform/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSystem {
namespace {

Status statusOf(const struct stat &found)
{
    Status status;
    status.size = found.st_size;
    if (S_ISREG(found.st_mode))
        status.kind = Kind::Regular;
    else if (S_ISDIR(found.st_mode))
        status.kind = Kind::Folder;
    else if (S_ISFIFO(found.st_mode))
        status.kind = Kind::Fifo;
    else if (S_ISCHR(found.st_mode) || S_ISBLK(found.st_mode))
        status.kind = Kind::Device;
    else if (S_ISSOCK(found.st_mode))
        status.kind = Kind::Socket;
    return status;
}

} // namespace

Status status(const QString &path)
{
    struct stat found {};
    if (::stat(QFile::encodeName(path).constData(), &found) != 0)
        return {errno};
    return statusOf(found);
}

// O_NONBLOCK: a FIFO swapped in for the file is opened without waiting for a writer; it is
// cleared again for a regular file, which reads the same either way.
ReadOnlyFile::ReadOnlyFile(const QString &path)
    : m_path(path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    m_handle = fd;
    if (status().kind == Kind::Regular)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

Status ReadOnlyFile::status() const
{
    struct stat found {};
    if (m_handle < 0)
        return {m_error};
    if (::fstat(static_cast<int>(m_handle), &found) != 0)
        return {errno};
    return statusOf(found);
}

qint64 ReadOnlyFile::read(char *buffer, qint64 size, int &error)
{
    for (;;) {
        const ssize_t got = ::read(static_cast<int>(m_handle), buffer, static_cast<size_t>(size));
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

int replaceFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

void syncFolder(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

namespace {

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file system without locks (some network shares) cannot tell: the file is taken as held.
bool locksUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL;
}

int openForHolding(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

} // namespace

HeldFile::HeldFile(const QString &path)
{
    const int fd = openForHolding(path);
    if (fd < 0)
        return;
    m_handle = fd;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_held = locksUnsupported(errno);
        return;
    }
    // Removed between its creation and the lock (by a process that took it for a left one).
    struct stat opened {}, named {};
    m_held = ::fstat(fd, &opened) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0 && sameFile(opened, named);
}

HeldFile::~HeldFile()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle)); // the lock goes with it
}

void HeldFile::releaseForRenaming()
{
}

LeftFile removeIfAbandoned(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat found {};
    if (::lstat(name.constData(), &found) != 0)
        return LeftFile::Gone;
    if (!S_ISREG(found.st_mode) || found.st_uid != ::geteuid())
        return LeftFile::NotOwn;
    const int fd = openForHolding(path);
    if (fd < 0)
        return errno == ENOENT ? LeftFile::Gone : LeftFile::InUse;
    LeftFile fate = LeftFile::InUse;
    struct stat opened {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &found) == 0
        && sameFile(opened, found))
        fate = ::unlink(name.constData()) == 0 ? LeftFile::Removed : LeftFile::InUse;
    ::close(fd);
    return fate;
}

} // namespace FileSystem
