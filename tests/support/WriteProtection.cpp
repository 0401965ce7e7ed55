#include "WriteProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace WriteProtection {
namespace {

bool setImmutable(const QString &path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Whether writing is really refused: the file cannot be opened for writing, or nothing can be
// made in the folder.
bool refusesWrites(const QString &path)
{
    if (QFileInfo(path).isDir()) {
        const QString probe = QDir(path).filePath(QStringLiteral(".write-probe"));
        const int fd = ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return true;
        ::close(fd);
        ::unlink(QFile::encodeName(probe).constData());
        return false;
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
}

} // namespace

std::shared_ptr<void> protect(const QString &path)
{
    std::shared_ptr<void> undo;
    if (::geteuid() == 0) {
        if (!setImmutable(path, true))
            return nullptr;
        undo = std::shared_ptr<void>(new char, [path](char *mark) {
            setImmutable(path, false);
            delete mark;
        });
    } else {
        const QFile::Permissions before = QFile::permissions(path);
        QFile::setPermissions(path, before & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
        undo = std::shared_ptr<void>(new char, [path, before](char *mark) {
            QFile::setPermissions(path, before);
            delete mark;
        });
    }
    return refusesWrites(path) ? undo : nullptr;
}

} // namespace WriteProtection
