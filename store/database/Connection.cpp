#include "store/database/Connection.h"

#include "store/base/StoreError.h"
#include "store/database/DatabaseIdentity.h"
#include "store/database/Schema.h"
#include "store/database/SqliteRows.h"
#include "store/database/server/ServerSchema.h"
#include "store/database/server/ServerSettings.h"
#include "store/files/DatabaseFile.h"
#include "store/files/PrivateFiles.h"
#include "store/platform/SqlDrivers.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <cerrno>

namespace {

using Cause = StoreError::Cause;
constexpr auto Opening = StoreError::Moment::Opening;

// The open databases by their connection's name (one per file, one per server and user), each
// with the number of cursors using it.
struct Shared
{
    Database db;
    int users = 0;
};

QHash<QString, Shared> &openDatabases()
{
    static QHash<QString, Shared> open;
    return open;
}

// Settings that agree in displayName() and user share one connection, whatever else they hold. The
// prefix keeps server names apart from file names in the one hash.
QString serverConnectionName(const ServerSettings &settings)
{
    return QStringLiteral("ustoyan-server:") + settings.displayName() + QLatin1Char(':') + settings.user;
}

QString connectionName(const QString &filePath)
{
    return QStringLiteral("ustoyan:") + filePath;
}

QString creationName(const QString &filePath)
{
    return QStringLiteral("ustoyan-create:") + filePath;
}

void closeConnection(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        SqliteRows::forget(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Reads each setting back, as a statement can succeed without the setting taking hold. The value
// read is put in lower case, so `expected` has to be lower case too.
void applyDurability(Database &db, const QString &table)
{
    for (const Dialect::Setting &setting : db.dialect().durabilitySettings()) {
        db.run(setting.set, {}, table, Opening);
        const QString value = db.scalar(setting.check, {}, table).toString().toLower();
        if (value != setting.expected)
            throw StoreError::fault(Cause::Other, Opening, table, db.location(),
                                    QStringLiteral("настройка «%1» не принята (%2)").arg(setting.set, value));
    }
}

// The cheap checks of the file system first: they name the reason better than the engine does.
void requireWritableFiles(const QString &filePath, const QString &table)
{
    const QFileInfo file(filePath);
    if (!file.isWritable())
        throw StoreError::fault(Cause::ReadOnly, Opening, table, filePath, QStringLiteral("файл защищён от записи"));
    // SQLite creates its journal beside the database, so a writable file in a read-only folder
    // could still not be changed.
    const QString folder = file.absolutePath();
    if (!QFileInfo(folder).isWritable())
        throw StoreError::fault(Cause::ReadOnly, Opening, table, filePath,
                                QStringLiteral("нет права записи в папку «%1», где создаётся журнал изменений")
                                    .arg(QDir::toNativeSeparators(folder)));
}

void probeWritable(Database &db, int version, const QString &table)
{
    // Runs outside Database::run(), which would throw before the ROLLBACK could end a transaction
    // the probe had begun. Both branches below throw, so the first failure ends the probe.
    QSqlQuery query(db.connection());
    for (const QString &sql : db.dialect().writeProbeSql(version)) {
        if (!query.exec(sql)) {
            const QSqlError error = query.lastError();
            QSqlQuery(db.connection()).exec(QStringLiteral("ROLLBACK"));
            if (db.dialect().classify(error) == Cause::ReadOnly)
                throw StoreError::fault(Cause::ReadOnly, Opening, table, db.location(),
                                        QStringLiteral("файл или папка защищены от записи (%1)").arg(error.databaseText()));
            db.fail(error, table, Opening);
        }
    }
}

// Runs the checks of a new connection; on any failure the connection is closed again.
template <typename Checks>
Database checked(QSqlDatabase connection, const QString &location, Checks &&checks)
{
    Database db(connection, location);
    try {
        checks(db);
    } catch (...) {
        // Read before the handles are emptied, since an empty QSqlDatabase has no name to close
        // by.
        const QString name = connection.connectionName();
        db = Database();
        connection = QSqlDatabase();
        closeConnection(name);
        throw;
    }
    return db;
}

Database openExisting(const QString &filePath, const QString &tableName)
{
    QSqlDatabase connection = SqlDrivers::add(QStringLiteral("QSQLITE"), connectionName(filePath));
    // mode=rw: SQLite must not create a missing file.
    connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    connection.setDatabaseName(QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    return checked(connection, filePath, [&](Database &db) {
        if (!connection.open())
            db.fail(connection.lastError(), tableName, Opening);
        SqliteRows::keepStatements(connection);
        db.runRepeatable(db.dialect().readProbeSql(), {}, tableName, Opening);
        const int version = Schema::userVersion(db);
        if (version > Schema::Version)
            throw StoreError::newerVersion(tableName, filePath, version);
        requireWritableFiles(filePath, tableName);
        applyDurability(db, tableName);
        probeWritable(db, version, tableName);
        if (version >= 1)
            Schema::upgrade(db);
        db.session().identity = DatabaseIdentity::read(db);
    });
}

// The opening of a server step by step, each step failing with its own message: the version
// known, the right to add records, an older version brought up to date, then the identifier.
void openAlone(Database &db, int version, const QString &tableName)
{
    if (version == 0)
        throw StoreError::missingTable(tableName, db.location());
    if (version > Schema::Version)
        throw StoreError::newerVersion(tableName, db.location(), version);
    probeWritable(db, version, tableName);
    Schema::upgrade(db, version);
    db.session().identity = DatabaseIdentity::read(db);
}

// A server of a group session: reachable, holding the program's tables at a version this
// program knows, and letting this user add records. Unreachable: the settings' own message
// naming the server and the cause.
Database openServer(const ServerSettings &settings, const QString &tableName)
{
    QSqlDatabase connection = SqlDrivers::add(QStringLiteral("QPSQL"), serverConnectionName(settings));
    settings.configure(connection);
    return checked(connection, settings.displayName(), [&](Database &db) {
        if (const QString failure = settings.open(connection, db.session().settingsAfterOpening); !failure.isEmpty())
            throw StoreError(failure);
        // The session's settings came with the connection; the version read is the read probe.
        const std::optional<ServerSchema::Facts> usual = ServerSchema::openAtOnce(db);
        const ServerSchema::Facts facts = usual ? *usual : ServerSchema::facts(connection);
        if (!usual)
            openAlone(db, facts.version, tableName);
        db.session().seat = facts.seat;
        if (!db.session().seat)
            ServerSchema::secure(connection);
        db.session().reconnects = true;
    });
}

} // namespace

namespace Connection {

namespace {

// Shares an open database, or opens it with `open` and keeps it for the next user.
template <typename Open>
Database share(const QString &location, Open &&open)
{
    auto it = openDatabases().find(location);
    if (it != openDatabases().end()) {
        ++it->users;
        return it->db;
    }
    // Inserted only after open() returns, so a failed opening leaves no entry and the next call
    // tries afresh. Later users get the stored Database without new checks.
    Database db = open();
    openDatabases().insert(location, Shared{db, 1});
    return db;
}

} // namespace

Database acquire(const QString &filePath, const QString &tableName)
{
    if (!QFileInfo::exists(filePath))
        throw StoreError::missingFile(tableName, filePath);
    return share(connectionName(filePath), [&] { return openExisting(filePath, tableName); });
}

Database acquireFolder(const QString &folder, const QString &tableName)
{
    if (const std::optional<ServerSettings> settings = ServerSettings::read(folder))
        return share(serverConnectionName(*settings), [&] { return openServer(*settings, tableName); });
    return acquire(DatabaseFile::in(folder), tableName);
}

void release(Database &db)
{
    // Taken before `db` is emptied, as it is the key of the entry.
    const QString name = db.connection().connectionName();
    db = Database();
    auto it = openDatabases().find(name);
    if (it == openDatabases().end())
        return;
    if (--it->users > 0)
        return;
    // With two users, the first release leaves 1 and returns; the second reaches 0 and gets here.
    // The stored copy is dropped before the connection is removed, as closeConnection() needs.
    openDatabases().erase(it);
    closeConnection(name);
}

QSqlDatabase openForCreation(const QString &filePath)
{
    if (!PrivateFiles::createFile(filePath))
        throw StoreError(QStringLiteral("Не удалось создать базу данных «%1»: %2")
                             .arg(QDir::toNativeSeparators(filePath), qt_error_string(errno)));
    const QString name = creationName(filePath);
    QSqlDatabase connection = SqlDrivers::add(QStringLiteral("QSQLITE"), name);
    connection.setDatabaseName(filePath);
    if (!connection.open())
        throw StoreError(QStringLiteral("Не удалось создать базу данных «%1»: %2")
                             .arg(QDir::toNativeSeparators(filePath), connection.lastError().text()));
    Database db(connection, filePath);
    applyDurability(db, QString());
    return connection;
}

// The handle returned by openForCreation(), and any query on it, must be gone by now. The path
// must be spelled the same, as the connection's name is built from it.
void closeCreated(const QString &filePath)
{
    closeConnection(creationName(filePath));
}

} // namespace Connection
