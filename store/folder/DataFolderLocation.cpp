#include "store/folder/DataFolderLocation.h"

#include "store/base/StoreError.h"
#include "store/database/DatabaseIdentity.h"
#include "store/files/DatabaseFile.h"
#include "store/files/PrivateFiles.h"
#include "store/files/UserDataFolder.h"
#include "store/folder/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace DataFolderLocation {
namespace {

const QString FolderName = QStringLiteral("Bd");

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

StoreError creationError(const QString &target, const QString &detail)
{
    return StoreError(QStringLiteral("Не удалось создать папку данных «%1»: %2")
                          .arg(QDir::toNativeSeparators(target), detail));
}

// Copies every file and folder of `from` into the existing folder `to`; the copies are the
// user's own, so they are made writable for their owner whatever the template's modes.
void copyContents(const QString &from, const QString &to, const QString &target)
{
    const QDir source(from);
    QDirIterator entries(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        const QString copy = QDir(to).filePath(source.relativeFilePath(entry.filePath()));
        if (entry.isDir()) {
            if (!PrivateFiles::makeFolder(copy))
                throw creationError(target, QStringLiteral("не удалось создать папку «%1».").arg(copy));
            continue;
        }
        QFile file(entry.filePath());
        if (!file.copy(copy))
            throw creationError(target, QStringLiteral("не удалось скопировать «%1» (%2).")
                                            .arg(entry.filePath(), file.errorString()));
        PrivateFiles::makePrivate(copy); // the user's alone
    }
}

} // namespace

Places forRunningProgram()
{
    const QString program = QCoreApplication::applicationDirPath();
    return {program,
            QDir::cleanPath(program + QStringLiteral("/../share/ustoyan/") + FolderName),
            UserDataFolder::path() + QLatin1Char('/') + FolderName};
}

QString resolve(const Places &places)
{
    const QString beside = QDir(places.programFolder).filePath(FolderName);
    // The program folder's writability is not asked: the superuser may write /usr/bin, and an
    // installed program must still use its own user's folder there.
    if (QFileInfo(beside).isDir() || !QFileInfo(places.templateFolder).isDir())
        return withSlash(beside);
    if (!QFileInfo::exists(places.userFolder))
        createFromTemplate(places.templateFolder, places.userFolder);
    return withSlash(places.userFolder);
}

void createFromTemplate(const QString &templateFolder, const QString &target)
{
    const QString parent = QFileInfo(target).absolutePath();
    if (!PrivateFiles::makeFolder(parent))
        throw creationError(target, QStringLiteral("не удалось создать папку «%1».").arg(parent));
    QTemporaryDir temporary(QDir(parent).filePath(QStringLiteral(".") + QFileInfo(target).fileName()
                                                  + QStringLiteral("-XXXXXX")));
    if (!temporary.isValid())
        throw creationError(target, temporary.errorString());
    copyContents(templateFolder, temporary.path(), target);
    // Every user's copy is a database of its own, not the template's.
    const QString copiedDatabase = DatabaseFile::in(temporary.path() + QLatin1Char('/'));
    if (QFileInfo::exists(copiedDatabase))
        DatabaseIdentity::renew(copiedDatabase);
    // Another copy of the program may have made the folder meanwhile; then that one is kept.
    if (QFileInfo::exists(target))
        return;
    if (!QDir().rename(temporary.path(), target))
        throw creationError(target, QStringLiteral("не удалось переименовать «%1».").arg(temporary.path()));
}

} // namespace DataFolderLocation
