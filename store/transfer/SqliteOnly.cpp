#include "store/transfer/SqliteOnly.h"

#include "store/DataFolder.h"
#include "store/server/ServerSettings.h"
#include "store/StoreError.h"

namespace SqliteOnly {

void require(const QString &folder, const QString &serverWay)
{
    if (const std::optional<ServerSettings> settings = ServerSettings::read(folder))
        throw StoreError(QStringLiteral("Папка «%1» работает с сервером «%2»: %3.").arg(folder, settings->displayName(), serverWay));
}

QString onlyFileDatabase()
{
    return QStringLiteral("эта команда работает только с базой данных в файле %1").arg(QLatin1String(DataFolder::DatabaseFileName));
}

} // namespace SqliteOnly
