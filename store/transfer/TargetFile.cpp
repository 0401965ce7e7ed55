#include "store/transfer/TargetFile.h"

#include "store/base/StoreError.h"
#include "store/files/BoundedFile.h"
#include "store/files/PrivateFiles.h"
#include "store/platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
    removeLeftovers();
    // A name is taken again only when another process removed the new file before it was held.
    for (int attempt = 0; attempt < 3; ++attempt) {
        create(sharing);
        m_hold = std::make_unique<FileSystem::HeldFile>(m_temporary);
        if (m_hold->held())
            return;
        m_hold.reset();
    }
    throw StoreError(cannotWrite(path, QStringLiteral("временный файл рядом с ним удаляется другой программой")));
}

namespace {

QString temporaryPattern(const QString &fileName)
{
    return QStringLiteral("^\\.%1\\.[0-9a-f]{12}\\.part$").arg(QRegularExpression::escape(fileName));
}

} // namespace

// A leading dot hides the unfinished file from file managers.
void TargetFile::create(Sharing sharing)
{
    const QFileInfo target(m_path);
    m_temporary = target.dir().filePath(QStringLiteral(".%1.%2.part")
                                            .arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
    errno = 0;
    if (sharing == Sharing::Private) {
        if (!PrivateFiles::createFile(m_temporary))
            throw StoreError(cannotWrite(m_path, reasonFor(errno)));
        return;
    }
    QFile file(m_temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw StoreError(cannotWrite(m_path, reasonFor(errno)));
}

// Unfinished files of this name: those of a killed program go, those of a running one (held)
// stay silently, and any other is named, never removed.
void TargetFile::removeLeftovers()
{
    const QFileInfo target(m_path);
    const QRegularExpression ours(temporaryPattern(target.fileName()));
    const QStringList found = target.dir().entryList({QStringLiteral(".*.part")},
                                                     QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : found) {
        if (!ours.match(name).hasMatch())
            continue;
        const QString left = target.dir().filePath(name);
        if (FileSystem::removeIfAbandoned(left) == FileSystem::LeftFile::NotOwn)
            m_leftAlone << QStringLiteral("Рядом остался чужой незавершённый файл «%1»: программа его не удаляет.")
                               .arg(QDir::toNativeSeparators(left));
    }
}

TargetFile::~TargetFile()
{
    m_hold.reset();
    if (!m_committed)
        QFile::remove(m_temporary);
}

void TargetFile::commit()
{
    m_hold->releaseForRenaming();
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
