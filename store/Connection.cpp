/*
 * Opens SQLite files as named Qt connections and shares one connection among the users of a path.
 * acquire() opens, checks and upgrades a file for its first user and only counts the later ones;
 * release() counts down and closes with the last. Each successful acquire() therefore needs one
 * release() with the same path text. A file being created takes a separate route,
 * openForCreation() and closeCreated(), which is not counted.
 */
#include "Connection.h"

#include "Schema.h"
#include "StoreError.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

using Cause = StoreError::Cause;
constexpr auto Opening = StoreError::Moment::Opening;

QHash<QString, int> &useCounts()
{
    // Keyed by the path exactly as given. An entry lasts only while the path is in use: release()
    // erases it at zero and a failed acquire() removes it.
    static QHash<QString, int> counts;
    return counts;
}

QString connectionName(const QString &filePath)
{
    return QStringLiteral("ustoyan:") + filePath;
}

QString creationName(const QString &filePath)
{
    // The separate prefix keeps the two routes apart, since addDatabase() with a name already in
    // use would replace the earlier connection.
    return QStringLiteral("ustoyan-create:") + filePath;
}

void closeConnection(const QString &name)
{
    {
        // The handle lives in its own block because Qt expects no copy to be left when
        // removeDatabase() runs. The `false` keeps the lookup from opening a closed connection.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void applyDurability(Database &db, const QString &table)
{
    // Each setting is read back after it is set, because SQLite can keep another value without
    // reporting an error. The answer is lowercased first, so `expected` has to be in lower case.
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
    const QString folder = file.absolutePath();
    if (!QFileInfo(folder).isWritable())
        throw StoreError::fault(Cause::ReadOnly, Opening, table, filePath,
                                QStringLiteral("нет права записи в папку «%1», где создаётся журнал изменений")
                                    .arg(QDir::toNativeSeparators(folder)));
}

void probeWritable(Database &db, int version, const QString &table)
{
    QSqlQuery query(db.connection());
    for (const QString &sql : db.dialect().writeProbeSql(version)) {
        if (!query.exec(sql)) {
            // The error is copied before the rollback, which ends a transaction that a failed
            // probe may have left open; with none open the rollback merely fails, and its result
            // is not looked at.
            const QSqlError error = query.lastError();
            QSqlQuery(db.connection()).exec(QStringLiteral("ROLLBACK"));
            if (db.dialect().classify(error) == Cause::ReadOnly)
                throw StoreError::fault(Cause::ReadOnly, Opening, table, db.location(),
                                        QStringLiteral("файл или папка защищены от записи (%1)").arg(error.databaseText()));
            db.fail(error, table, Opening);
        }
    }
}

Database openExisting(const QString &filePath, const QString &tableName)
{
    const QString name = connectionName(filePath);
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // mode=rw: SQLite must not create a missing file.
    connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    connection.setDatabaseName(QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    Database db(connection, filePath);
    try {
        if (!connection.open())
            db.fail(connection.lastError(), tableName, Opening);
        db.run(db.dialect().readProbeSql(), {}, tableName, Opening);
        const int version = Schema::userVersion(db);
        // Refused before the settings and the write probe, so a file with a newer schema is left
        // as it was found.
        if (version > Schema::Version)
            throw StoreError::newerVersion(tableName, filePath, version);
        requireWritableFiles(filePath, tableName);
        applyDurability(db, tableName);
        probeWritable(db, version, tableName);
        // Version 0 is passed over here and gets no upgrade.
        if (version >= 1)
            Schema::upgrade(db);
    } catch (...) {
        // Both handles are emptied first, since they would otherwise still hold the connection
        // while closeConnection() removes it.
        db = Database();
        connection = QSqlDatabase();
        closeConnection(name);
        throw;
    }
    return db;
}

} // namespace

namespace Connection {

Database acquire(const QString &filePath, const QString &tableName)
{
    if (!QFileInfo::exists(filePath))
        throw StoreError::missingFile(tableName, filePath);
    // The lookup inserts a 0 for a new path. The reference stays valid until `count = 1` because
    // openExisting() does not touch the table.
    int &count = useCounts()[filePath];
    if (count > 0) {
        ++count;
        // Later users get a handle to the open connection, without the probes, settings and
        // upgrade being run again.
        return Database(QSqlDatabase::database(connectionName(filePath), false), filePath);
    }
    Database db;
    try {
        db = openExisting(filePath, tableName);
    } catch (...) {
        useCounts().remove(filePath);
        throw;
    }
    count = 1;
    return db;
}

void release(const QString &filePath)
{
    // A path that is not in use is ignored, so a surplus release does no harm.
    auto it = useCounts().find(filePath);
    if (it == useCounts().end())
        return;
    if (--it.value() > 0)
        return;
    useCounts().erase(it);
    closeConnection(connectionName(filePath));
}

QSqlDatabase openForCreation(const QString &filePath)
{
    const QString name = creationName(filePath);
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // A plain path without mode=rw, so here SQLite may create the file.
    connection.setDatabaseName(filePath);
    if (!connection.open())
        throw StoreError(QStringLiteral("Не удалось создать базу данных «%1»: %2")
                             .arg(QDir::toNativeSeparators(filePath), connection.lastError().text()));
    Database db(connection, filePath);
    applyDurability(db, QString());
    return connection;
}

void closeCreated(const QString &filePath)
{
    closeConnection(creationName(filePath));
}

} // namespace Connection
