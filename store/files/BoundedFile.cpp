#include "store/files/BoundedFile.h"

#include "store/base/Plural.h"
#include "store/base/StoreError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedFile {
namespace {

bool isResource(const QString &path)
{
    return path.startsWith(QLatin1String(":/")) || path.startsWith(QLatin1String("qrc:"));
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("это папка, а не файл");
    if (S_ISFIFO(mode))
        return QStringLiteral("это канал (FIFO), а не обычный файл");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("это устройство, а не обычный файл");
    if (S_ISSOCK(mode))
        return QStringLiteral("это сокет, а не обычный файл");
    return QStringLiteral("это не обычный файл");
}

// A cap in the unit it was set in, after "больше допустимых": "16 МиБ", "64 КиБ", "1000 байт".
QString capText(qint64 bytes)
{
    if (bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 МиБ").arg(bytes / (1024 * 1024));
    if (bytes % 1024 == 0)
        return QStringLiteral("%1 КиБ").arg(bytes / 1024);
    return Plural::counted(bytes, {QStringLiteral("байта"), QStringLiteral("байт"), QStringLiteral("байт")});
}

Check tooLarge(qint64 size, qint64 cap)
{
    return {Problem::TooLarge,
            QStringLiteral("файл больше допустимых %1 (в нём %2)")
                .arg(capText(cap), Plural::counted(size, {QStringLiteral("байт"), QStringLiteral("байта"), QStringLiteral("байт")}))};
}

[[noreturn]] void raise(const QString &path, const Check &found)
{
    throw StoreError(refusal(path, found.reason));
}

// Reads at most cap + 1 bytes from an open descriptor, so that a file grown since its check is
// still caught.
QByteArray readUpTo(int fd, qint64 cap, const QString &path)
{
    QByteArray content;
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            raise(path, {Problem::Unreadable, systemReason(errno)});
        }
        if (got == 0)
            return content;
        content.append(block, got);
        if (content.size() > cap)
            raise(path, tooLarge(content.size(), cap));
    }
}

} // namespace

QString systemReason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("нет такого файла");
    case ENOTDIR:
        return QStringLiteral("в пути есть часть, которая не является папкой");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на чтение");
    case ELOOP:
        return QStringLiteral("слишком много ссылок в пути");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя");
    case EISDIR:
        return QStringLiteral("это папка, а не файл");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    case ENOSPC:
        return QStringLiteral("нет места на диске");
    case EROFS:
        return QStringLiteral("файловая система только для чтения");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    case ENOMEM:
        return QStringLiteral("не хватает памяти");
    default:
        return QStringLiteral("ошибка системы с кодом %1").arg(error);
    }
}

QString refusal(const QString &path, const QString &reason)
{
    return QStringLiteral("Файл «%1» не прочитан: %2.").arg(QDir::toNativeSeparators(path), reason);
}

Check check(const QString &path, qint64 cap)
{
    if (isResource(path)) {
        const QFile resource(path);
        if (!resource.exists())
            return {Problem::Missing, systemReason(ENOENT)};
        return resource.size() > cap ? tooLarge(resource.size(), cap) : Check{};
    }
    // stat follows a link, so a link to a device or a FIFO is judged by what it reaches.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {errno == ENOENT ? Problem::Missing : Problem::Unreadable, systemReason(errno)};
    if (!S_ISREG(status.st_mode))
        return {Problem::NotRegular, kindOf(status.st_mode)};
    if (status.st_size > cap)
        return tooLarge(status.st_size, cap);
    return {};
}

void require(const QString &path, qint64 cap)
{
    const Check found = check(path, cap);
    if (found.problem != Problem::None)
        raise(path, found);
}

QByteArray read(const QString &path, qint64 cap)
{
    require(path, cap);
    if (isResource(path)) {
        QFile resource(path);
        if (!resource.open(QIODevice::ReadOnly))
            raise(path, {Problem::Unreadable, resource.errorString()});
        return resource.readAll();
    }
    // O_NONBLOCK: should the file have been swapped for a FIFO since its check, opening it does
    // not wait for a writer; fstat then sees what was really opened.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        raise(path, {Problem::Unreadable, systemReason(errno)});
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        raise(path, {Problem::Unreadable, systemReason(errno)});
    if (!S_ISREG(status.st_mode))
        raise(path, {Problem::NotRegular, kindOf(status.st_mode)});
    if (status.st_size > cap)
        raise(path, tooLarge(status.st_size, cap));
    // A regular file reads the same with or without O_NONBLOCK; clear it for plain blocking reads.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return readUpTo(fd, cap, path);
}

} // namespace BoundedFile
