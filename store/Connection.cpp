#include "Connection.h"

#include "Schema.h"
#include "StoreError.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

QHash<QString, int> &useCounts()
{
    static QHash<QString, int> counts;
    return counts;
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
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void applyDurability(QSqlDatabase &db)
{
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    query.exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

QSqlDatabase openExisting(const QString &filePath, const QString &tableName)
{
    const QString name = connectionName(filePath);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // mode=rw: SQLite must not create a missing file.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    db.setDatabaseName(QUrl::fromLocalFile(filePath).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    const auto fail = [&](const QString &text) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        throw StoreError(text);
    };
    if (!db.open())
        fail(QStringLiteral("Не удалось открыть таблицу «%1»: файл базы данных «%2» недоступен (%3).")
                 .arg(tableName, filePath, db.lastError().text()));
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        fail(QStringLiteral("Не удалось открыть таблицу «%1»: файл «%2» не является базой данных.")
                 .arg(tableName, filePath));
    probe.finish();
    try {
        if (Schema::userVersion(db) >= 1)
            Schema::upgrade(db, filePath);
    } catch (const StoreError &error) {
        fail(error.text());
    }
    applyDurability(db);
    return db;
}

} // namespace

namespace Connection {

QSqlDatabase acquire(const QString &filePath, const QString &tableName)
{
    if (!QFileInfo::exists(filePath))
        throw StoreError(QStringLiteral("Не удалось открыть таблицу «%1»: нет файла базы данных «%2».")
                             .arg(tableName, filePath));
    int &count = useCounts()[filePath];
    if (count > 0) {
        ++count;
        return QSqlDatabase::database(connectionName(filePath), false);
    }
    QSqlDatabase db;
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
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(filePath);
    if (!db.open())
        throw StoreError(QStringLiteral("Не удалось создать базу данных «%1»: %2").arg(filePath, db.lastError().text()));
    applyDurability(db);
    return db;
}

void closeCreated(const QString &filePath)
{
    closeConnection(creationName(filePath));
}

} // namespace Connection
