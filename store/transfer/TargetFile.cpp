#include "store/transfer/TargetFile.h"

#include "store/base/StoreError.h"
#include "store/files/BoundedFile.h"
#include "store/files/PrivateFiles.h"
#include "store/platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>

namespace {

// The system's reason in Russian for the failures a user can mend; the system's own text otherwise.
QString reasonFor(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись");
    case ENOENT:
        return QStringLiteral("нет такой папки");
    case ENOSPC:
        return QStringLiteral("нет места на диске");
    case EROFS:
        return QStringLiteral("файловая система только для чтения");
    default:
        return BoundedFile::systemReason(error);
    }
}

} // namespace

TargetFile::TargetFile(const QString &path, Sharing sharing)
    : m_path(path)
{
    const QFileInfo target(path);
    if (target.isDir())
        throw StoreError(cannotWrite(path, QStringLiteral("это папка")));
    if (!target.dir().exists())
        throw StoreError(cannotWrite(path, QStringLiteral("нет папки «%1»").arg(target.dir().path())));
    // A leading dot hides the unfinished file from file managers.
    m_temporary = target.dir().filePath(QStringLiteral(".%1.%2.part")
                                            .arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
    errno = 0;
    if (sharing == Sharing::Private) {
        if (!PrivateFiles::createFile(m_temporary))
            throw StoreError(cannotWrite(path, reasonFor(errno)));
        return;
    }
    QFile file(m_temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw StoreError(cannotWrite(path, reasonFor(errno)));
}

TargetFile::~TargetFile()
{
    if (!m_committed)
        QFile::remove(m_temporary);
}

void TargetFile::commit()
{
    // Replaces an existing target in one step, so readers see the old or the new file.
    if (const int error = FileSystem::replaceFile(m_temporary, m_path); error != 0)
        throw StoreError(cannotWrite(m_path, reasonFor(error)));
    m_committed = true;
}

QString TargetFile::systemReason()
{
    return reasonFor(errno);
}

QString TargetFile::cannotWrite(const QString &path, const QString &reason)
{
    return QStringLiteral("Не удалось записать файл «%1»: %2.").arg(path, reason);
}
