#include "store/files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {
namespace {

constexpr mode_t FolderMode = 0700;
constexpr mode_t FileMode = 0600;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// The mode asked for at creation passes through the umask, which can only take bits away; a
// umask that takes the owner's own bits is undone on the descriptor, never by name.
bool exactMode(int descriptor, mode_t mode)
{
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return false;
    return (status.st_mode & 07777) == mode || ::fchmod(descriptor, mode) == 0;
}

bool makeOneFolder(const QString &path)
{
    if (::mkdir(native(path).constData(), FolderMode) != 0)
        return errno == EEXIST && QFileInfo(path).isDir();
    const int descriptor = ::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool done = exactMode(descriptor, FolderMode);
    ::close(descriptor);
    return done;
}

bool writeAll(int descriptor, const QByteArray &content)
{
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t count = ::write(descriptor, content.constData() + written, size_t(content.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

// Gives the complete temporary file its name without replacing anything there: a hard link
// fails on an existing name; a file system without hard links gets a rename after a look.
bool publish(const QString &temporary, const QString &path)
{
    if (::link(native(temporary).constData(), native(path).constData()) == 0) {
        ::unlink(native(temporary).constData());
        return true;
    }
    const bool noLinks = errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK;
    if (!noLinks || QFileInfo::exists(path) || QFileInfo(path).isSymLink()
        || ::rename(native(temporary).constData(), native(path).constData()) != 0) {
        ::unlink(native(temporary).constData());
        return false;
    }
    return true;
}

} // namespace

bool makeFolder(const QString &folder)
{
    QStringList missing;
    for (QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); !QFileInfo(path).isDir();
         path = QFileInfo(path).absolutePath()) {
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink() || path == QFileInfo(path).absolutePath())
            return false;
        missing.prepend(path);
    }
    for (const QString &path : missing)
        if (!makeOneFolder(path))
            return false;
    return true;
}

bool createFile(const QString &path)
{
    const int descriptor = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FileMode);
    if (descriptor < 0)
        return false;
    const bool done = exactMode(descriptor, FileMode);
    const int error = errno;
    ::close(descriptor);
    if (!done) {
        ::unlink(native(path).constData());
        errno = error;
    }
    return done;
}

bool createIfMissing(const QString &path)
{
    return createFile(path) || errno == EEXIST;
}

bool makePrivate(const QString &path)
{
    const int descriptor = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool done = exactMode(descriptor, FileMode);
    ::close(descriptor);
    return done;
}

bool writeNewFile(const QString &path, const QByteArray &content)
{
    const QFileInfo target(path);
    const QString temporary = target.dir().filePath(QStringLiteral(".%1.%2.part")
                                                        .arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
    if (!createFile(temporary))
        return false;
    const int descriptor = ::open(native(temporary).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool written = descriptor >= 0 && writeAll(descriptor, content) && ::fsync(descriptor) == 0;
    if (descriptor >= 0)
        ::close(descriptor);
    if (!written) {
        ::unlink(native(temporary).constData());
        return false;
    }
    return publish(temporary, path);
}

} // namespace PrivateFiles
