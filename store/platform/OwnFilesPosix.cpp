#include "store/platform/OwnFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OwnFiles {
namespace {

constexpr mode_t FolderMode = 0700;
constexpr mode_t FileMode = 0600;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// The mode asked for at creation passes through the umask, which can only take bits away; a
// umask that takes the owner's own bits is undone on the descriptor, never by name.
int exactMode(int descriptor, mode_t mode)
{
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return errno;
    if ((status.st_mode & 07777) == mode || ::fchmod(descriptor, mode) == 0)
        return 0;
    return errno;
}

// Opens `path` without following a link, sets its mode and closes it.
int setMode(const QString &path, int flags, mode_t mode)
{
    const int descriptor = ::open(native(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    const int error = exactMode(descriptor, mode);
    ::close(descriptor);
    return error;
}

int writeAll(int descriptor, const QByteArray &content)
{
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t count = ::write(descriptor, content.constData() + written, size_t(content.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count < 0 ? errno : EIO;
        written += count;
    }
    return 0;
}

} // namespace

int makeFolder(const QString &path)
{
    if (::mkdir(native(path).constData(), FolderMode) != 0)
        return errno;
    return setMode(path, O_RDONLY | O_DIRECTORY, FolderMode);
}

int createFile(const QString &path)
{
    const int descriptor = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FileMode);
    if (descriptor < 0)
        return errno;
    const int error = exactMode(descriptor, FileMode);
    ::close(descriptor);
    if (error != 0)
        ::unlink(native(path).constData());
    return error;
}

int restrict(const QString &path)
{
    return setMode(path, O_RDONLY, FileMode);
}

int writeDurably(const QString &path, const QByteArray &content)
{
    const int descriptor = ::open(native(path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    int error = writeAll(descriptor, content);
    if (error == 0 && ::fsync(descriptor) != 0)
        error = errno;
    ::close(descriptor);
    return error;
}

// A hard link fails on an existing name; a file system without hard links gets a rename after a look.
int moveToFreeName(const QString &from, const QString &to)
{
    if (::link(native(from).constData(), native(to).constData()) == 0) {
        ::unlink(native(from).constData());
        return 0;
    }
    const int error = errno;
    const bool noLinks = error == EPERM || error == EOPNOTSUPP || error == EMLINK;
    if (!noLinks)
        return error;
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return EEXIST;
    return std::rename(native(from).constData(), native(to).constData()) == 0 ? 0 : errno;
}

} // namespace OwnFiles
