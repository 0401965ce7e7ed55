/*
 * Has SQLite write a compacted snapshot of a folder's database into a temporary file, which takes
 * the requested name only after the copy has succeeded.
 */
#include "store/transfer/Backup.h"

#include "store/base/StoreError.h"
#include "store/transfer/FolderConnection.h"
#include "store/transfer/SqliteOnly.h"
#include "store/transfer/TargetFile.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace Backup {

void copyDatabase(const QString &folder, const QString &file)
{
    SqliteOnly::require(folder, QStringLiteral("резервную копию базы на сервере делает pg_dump"));
    FolderConnection source(folder, FolderConnection::Access::ReadOnly);
    // Canonical paths also catch a link or a relative path to the database, which the copy would
    // otherwise replace. A file that does not exist yet has an empty canonical path and passes.
    if (QFileInfo(file).canonicalFilePath() == source.databaseFile())
        throw StoreError(TargetFile::cannotWrite(file, QStringLiteral("это и есть база данных папки")));
    TargetFile target(file, TargetFile::Sharing::Private);
    // VACUUM INTO writes into an empty file, which TargetFile has just created.
    QSqlQuery vacuum(source.database());
    vacuum.prepare(QStringLiteral("VACUUM INTO ?"));
    vacuum.addBindValue(target.temporaryPath());
    if (!vacuum.exec())
        throw StoreError(TargetFile::cannotWrite(file, vacuum.lastError().text()));
    // Releases the statement before the file is put in place.
    vacuum.finish();
    target.commit();
}

} // namespace Backup
