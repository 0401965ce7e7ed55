#include "store/files/UserDataFolder.h"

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

} // namespace UserDataFolder
