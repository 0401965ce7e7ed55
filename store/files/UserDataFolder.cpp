#include "store/files/UserDataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace UserDataFolder {

QString path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ustoyan");
}

QString earlierOutboxPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Устоянь/outbox.sqlite");
}

// Every folder made here, the missing parents among them, is its owner's alone.
bool makePrivateFolder(const QString &folder)
{
    QStringList missing;
    for (QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); !QFileInfo(path).isDir();
         path = QFileInfo(path).absolutePath()) {
        if (QFileInfo::exists(path) || path == QFileInfo(path).absolutePath())
            return false;
        missing.prepend(path);
    }
    for (const QString &path : missing) {
        if (!QDir().mkdir(path) && !QFileInfo(path).isDir())
            return false;
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return true;
}

} // namespace UserDataFolder
