/*
 * Opens a separate SQLite connection to a data folder's database file and refuses the folder
 * unless it passes a chain of checks. Cheap checks on the folder and the file come before the
 * engine is asked to open anything; the result table is looked for last, once the file has proved
 * to be a database. The path and the connection name are settled before opening, which needs both,
 * and the name is released again whether opening fails or the object goes.
 */
#include "store/transfer/FolderConnection.h"

#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/database/Database.h"
#include "store/files/BoundedFile.h"
#include "store/files/DatabaseFile.h"
#include "store/platform/SqlDrivers.h"
#include "store/transfer/SqliteCatalog.h"
#include "store/transfer/SqliteOnly.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <limits>

namespace {

QString uniqueConnectionName()
{
    // Qt keeps connections under process-wide names, and adding a name twice replaces the earlier
    // connection. The atomic counter gives each object its own name, even across threads.
    static QAtomicInteger<quint64> serial;
    return QStringLiteral("ustoyan-transfer:%1").arg(++serial);
}

} // namespace

FolderConnection::FolderConnection(const QString &folder, Access access)
    : m_file(canonicalDatabaseFile(folder))
    , m_name(uniqueConnectionName())
{
    try {
        open(folder, access);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the name is released here.
        // The handle is dropped first because Qt wants no copy in use when a connection is
        // removed.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw;
    }
}

FolderConnection::~FolderConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QString FolderConnection::canonicalDatabaseFile(const QString &folder)
{
    const QFileInfo file(DatabaseFile::in(folder));
    const QString canonical = file.canonicalFilePath();
    // The canonical path is empty for a file that does not exist.
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

void FolderConnection::open(const QString &folder, Access access)
{
    const auto notDataFolder = [&](const QString &why) {
        return StoreError(QStringLiteral("Папка «%1» не является папкой данных: %2.").arg(folder, why));
    };
    if (!QFileInfo(folder).isDir())
        throw notDataFolder(QStringLiteral("такой папки нет"));
    SqliteOnly::require(folder, SqliteOnly::onlyFileDatabase());
    const BoundedFile::Check file = BoundedFile::check(m_file, std::numeric_limits<qint64>::max());
    if (file.problem == BoundedFile::Problem::Missing)
        throw notDataFolder(QStringLiteral("в ней нет файла базы данных %1").arg(QLatin1String(DatabaseFile::Name)));
    if (file.problem != BoundedFile::Problem::None)
        throw StoreError(BoundedFile::refusal(m_file, file.reason));

    m_db = SqlDrivers::add(QStringLiteral("QSQLITE"), m_name);
    // URI names so that SQLite never creates a missing file and ATTACH may name read-only files.
    m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"));
    m_db.setDatabaseName(QUrl::fromLocalFile(m_file).toString(QUrl::FullyEncoded)
                         + (access == Access::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    // Failures are named as the program names them when it opens the folder: locked, damaged…
    const Database classified(m_db, m_file);
    if (!m_db.open())
        classified.fail(m_db.lastError(), Tables::Results, StoreError::Moment::Opening);
    // SQLite opens a file lazily, so a successful open proves little. Reading sqlite_master makes
    // it read the header, and a file of another kind fails here.
    QSqlQuery probe(m_db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        if (classified.dialect().classify(probe.lastError()) == StoreError::Cause::NotADatabase)
            throw notDataFolder(QStringLiteral("файл %1 не является базой данных").arg(QLatin1String(DatabaseFile::Name)));
        classified.fail(probe.lastError(), Tables::Results, StoreError::Moment::Opening);
    }
    // Ends the read now, so that the probe does not stay active on the file.
    probe.finish();
    if (!SqliteCatalog::hasTable(m_db, Tables::Results))
        throw notDataFolder(QStringLiteral("в базе данных нет таблицы результатов «%1»").arg(Tables::Results));
}
