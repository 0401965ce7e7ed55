#include "store/transfer/ServerCopy.h"

#include "store/database/Database.h"
#include "store/database/server/ServerConnection.h"
#include "store/transfer/FolderConnection.h"

namespace ServerCopy {

RecordTransfer::Counts run(const QString &sqliteFolder, const QString &serverFolder)
{
    ServerConnection server(serverFolder, QStringLiteral("ustoyan-copy-to-server"));
    FolderConnection seat(sqliteFolder, FolderConnection::Access::ReadOnly);
    Database target(server.database(), server.settings().displayName());
    return RecordTransfer::run(seat, sqliteFolder, target, serverFolder);
}

} // namespace ServerCopy
