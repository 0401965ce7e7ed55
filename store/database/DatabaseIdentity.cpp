/*
 * Stores a random identifier in a one-column table and pairs it with the place where the database
 * is reached. establish writes the identifier within an open connection and read fetches it back;
 * of keeps the result in the session shared by the connection's users. renew instead takes a file
 * path and works through a temporary connection of its own. Comparisons need both identifier and
 * place, the place being worked out from the name where a record has none.
 */
#include "store/database/DatabaseIdentity.h"

#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/database/Database.h"
#include "store/database/Dialect.h"
#include "store/platform/SqlDrivers.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

const QLatin1String IdField{"Id"};

QString table()
{
    return Dialect::quoted(Tables::Identity);
}

bool isServer(Database &db)
{
    return db.connection().driverName() == QLatin1String("QPSQL");
}

QString readableName(Database &db)
{
    if (isServer(db))
        return db.location();
    // Keeps the path as it was opened, for people to read; placeOf resolves links, for comparing.
    return QDir::toNativeSeparators(QFileInfo(db.location()).absolutePath());
}

QString placeOf(Database &db)
{
    if (isServer(db))
        return db.location();
    return DatabaseIdentity::placeOfFolder(QFileInfo(db.location()).absolutePath());
}

QString newId()
{
    // Consists of hexadecimal digits and hyphens only, so renew can put it between quotes in its
    // SQL text.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

bool DatabaseIdentity::sameAs(const DatabaseIdentity &other) const
{
    // An empty identifier equals nothing, not even another empty one.
    if (!isKnown() || id != other.id)
        return false;
    const QString here = knownPlace();
    // Two places that cannot be told are both empty and must not count as equal.
    return !here.isEmpty() && here == other.knownPlace();
}

QString DatabaseIdentity::knownPlace() const
{
    return place.isEmpty() ? placeNamed(name) : place;
}

QString DatabaseIdentity::placeNamed(const QString &name)
{
    const QFileInfo folder(QDir::fromNativeSeparators(name));
    if (!folder.isAbsolute() || !folder.isDir())
        return name; // a server's "host:port/database" (or a folder that is not there)
    const QString canonical = folder.canonicalFilePath();
    // If "/data" is a link to "/mnt/disk", the name "/data/org" has the canonical path
    // "/mnt/disk/org". The two differ, so the place is empty.
    return canonical == QDir::cleanPath(folder.absoluteFilePath()) ? canonical : QString();
}

QString DatabaseIdentity::placeOfFolder(const QString &folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

DatabaseIdentity DatabaseIdentity::of(Database &db)
{
    DatabaseIdentity &known = db.session().identity;
    // An empty identifier does not count as known, so a database without one is read again at each
    // call.
    if (!known.isKnown())
        known = read(db);
    return known;
}

DatabaseIdentity DatabaseIdentity::read(Database &db)
{
    // Selecting from a missing table would raise an error, whereas a database without the table
    // should just give an empty identifier.
    if (!db.hasTable(Tables::Identity))
        return withId(db, QString());
    return withId(db, db.scalar(idSql(), {}, Tables::Identity).toString());
}

QString DatabaseIdentity::idSql()
{
    return QStringLiteral("SELECT %1 FROM %2").arg(Dialect::quoted(IdField), table());
}

DatabaseIdentity DatabaseIdentity::withId(Database &db, const QString &id)
{
    return {id, readableName(db), placeOf(db)};
}

void DatabaseIdentity::establish(Database &db)
{
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 TEXT NOT NULL)").arg(table(), Dialect::quoted(IdField)));
    // Inserts only into an empty table, so an existing identifier stays and sending the statement
    // twice still leaves one row.
    db.runRepeatable(QStringLiteral("INSERT INTO %1 (%2) SELECT CAST(%3 AS TEXT) WHERE NOT EXISTS (SELECT 1 FROM %1)")
                         .arg(table(), Dialect::quoted(IdField), db.dialect().placeholder(1)),
                     {newId()});
    if (isServer(db)) {
        db.run(QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(table()));
        db.run(QStringLiteral("GRANT SELECT ON %1 TO ustoyan_operator, ustoyan_seat").arg(table()));
    }
    // Read back rather than taken from newId, because the insert may have kept an identifier
    // already there.
    db.session().identity = read(db);
}

void DatabaseIdentity::renew(const QString &sqliteFile)
{
    const QString name = QStringLiteral("ustoyan-identity:") + sqliteFile;
    QString failure;
    {
        // The inner block destroys the query and the connection handle before removeDatabase,
        // which requires that none is still in use.
        QSqlDatabase connection = SqlDrivers::add(QStringLiteral("QSQLITE"), name);
        connection.setDatabaseName(sqliteFile);
        QSqlQuery query(connection);
        // The error is kept as text and thrown only after the connection is removed. Deleting
        // before inserting leaves the new identifier as the only row.
        if (!connection.open())
            failure = connection.lastError().text();
        else if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 TEXT NOT NULL)").arg(table(), Dialect::quoted(IdField)))
                 || !query.exec(QStringLiteral("DELETE FROM %1").arg(table()))
                 || !query.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('%3')").arg(table(), Dialect::quoted(IdField), newId())))
            failure = query.lastError().text();
        // Lets go of the statement before the connection it belongs to is closed.
        query = QSqlQuery();
        connection.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        throw StoreError(QStringLiteral("Не удалось дать базе данных «%1» собственный идентификатор: %2")
                             .arg(QDir::toNativeSeparators(sqliteFile), failure));
}
