#include "store/transfer/SqliteOnly.h"

#include "store/base/StoreError.h"
#include "store/database/server/ServerSettings.h"
#include "store/files/DatabaseFile.h"

namespace SqliteOnly {

void require(const QString &folder, const QString &serverWay)
{
    if (const std::optional<ServerSettings> settings = ServerSettings::read(folder))
        throw StoreError(QStringLiteral("Папка «%1» работает с сервером «%2»: %3.").arg(folder, settings->displayName(), serverWay));
}

QString onlyFileDatabase()
{
    return QStringLiteral("эта команда работает только с базой данных в файле %1").arg(QLatin1String(DatabaseFile::Name));
}

} // namespace SqliteOnly
