/*
 * Merges one data folder into another: both are opened and checked, the other one read-only, and
 * RecordTransfer does the copying.
 */
#include "store/transfer/FolderMerge.h"

#include "store/base/StoreError.h"
#include "store/database/Database.h"
#include "store/transfer/FolderConnection.h"
#include "store/transfer/SqliteOnly.h"

namespace FolderMerge {

Counts run(const QString &folder, const QString &otherFolder)
{
    SqliteOnly::require(folder, QStringLiteral("результаты другой папки переносит на сервер команда copy-to-server"));
    SqliteOnly::require(otherFolder, SqliteOnly::onlyFileDatabase());
    FolderConnection other(otherFolder, FolderConnection::Access::ReadOnly);
    RecordTransfer::requireSound(other, otherFolder);
    FolderConnection here(folder, FolderConnection::Access::ReadWrite);
    RecordTransfer::requireSound(here, folder);
    // Both paths are canonical when the files exist, so one folder given under two spellings or
    // through a link is caught before anything is written.
    if (here.databaseFile() == other.databaseFile())
        throw StoreError(QStringLiteral("Папки «%1» и «%2» — это одна и та же папка данных.").arg(folder, otherFolder));
    Database target(here.database(), here.databaseFile());
    return RecordTransfer::run(other, otherFolder, target, folder);
}

} // namespace FolderMerge
