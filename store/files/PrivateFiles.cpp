#include "store/files/PrivateFiles.h"

#include "store/platform/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>

namespace PrivateFiles {
namespace {

// Sets errno to the call's answer, as the callers' messages read it; true when it is 0.
bool succeeded(int error)
{
    errno = error;
    return error == 0;
}

bool makeOneFolder(const QString &path)
{
    const int error = OwnFiles::makeFolder(path);
    if (error == EEXIST)
        return QFileInfo(path).isDir();
    return succeeded(error);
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
    return succeeded(OwnFiles::createFile(path));
}

bool createIfMissing(const QString &path)
{
    return createFile(path) || errno == EEXIST;
}

bool makePrivate(const QString &path)
{
    return succeeded(OwnFiles::restrict(path));
}

// Written under a hidden temporary name beside the file, then given its name without replacing
// anything there.
bool writeNewFile(const QString &path, const QByteArray &content)
{
    const QFileInfo target(path);
    const QString temporary = target.dir().filePath(QStringLiteral(".%1.%2.part")
                                                        .arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
    if (!createFile(temporary))
        return false;
    if (OwnFiles::writeDurably(temporary, content) != 0 || OwnFiles::moveToFreeName(temporary, path) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace PrivateFiles
