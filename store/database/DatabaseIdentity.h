#pragma once

#include <QString>

class Database;

// Which database a record belongs to: a random identifier stored inside the database when it is
// created (or brought up to date), the place it is reached at (the data folder's canonical path
// for a SQLite file, "host:port/database" for a server), and a name people can read (the folder
// as it was opened, or the server's "host:port/database").
//
// A record belongs to the database with its identifier *at its place*. A copy of a data folder
// carries the identifier with it, so a copied or moved folder, or a backup restored beside the
// original, shares the identifier but not the place: it looks like a copy and takes nothing by
// itself.
struct DatabaseIdentity
{
    QString id;
    QString name;
    QString place = {}; // empty in records of earlier versions, which kept the name only

    bool isKnown() const { return !id.isEmpty(); }
    // The same database at the same place: identifiers known and equal, places known and equal.
    bool sameAs(const DatabaseIdentity &other) const;
    // The same identifier at another place (or a place that cannot be told): a copy of the other.
    bool looksLikeCopyOf(const DatabaseIdentity &other) const { return isKnown() && id == other.id && !sameAs(other); }
    // The place, or for a record of an earlier version the place its name names (see placeNamed).
    QString knownPlace() const;

    // The place a readable name of an earlier version names: a server's name is its place; a
    // folder's path is its place only while it reaches an existing folder without passing a
    // link, so that the name can lead to no other folder than the one it named. Empty otherwise:
    // then no database is at that place.
    static QString placeNamed(const QString &name);
    // The place of a data folder: its canonical path (its absolute path while it does not exist).
    static QString placeOfFolder(const QString &folder);
    // The place of a data folder's database, told without reaching it: the server its
    // "server.ini" names, else the folder's own place (also when that file cannot be read).
    static QString placeOfDataFolder(const QString &folder);

    // The identity of an open database, read when its connection opened. An older database that
    // was not brought up to date (opened for reading only) has an empty id.
    static DatabaseIdentity of(Database &db);
    // Reads it from the database itself; raises StoreError when it cannot be read.
    static DatabaseIdentity read(Database &db);
    // The identity of `db` with the identifier `id` as read from it (empty when it has none).
    static DatabaseIdentity withId(Database &db, const QString &id);
    // The read of the identifier, where its table exists: one row with one text.
    static QString idSql();

    // Gives a database without an identifier a new one (inside the caller's transaction); on a
    // server, the program's roles may read it and nobody else.
    static void establish(Database &db);
    // Replaces the identifier of a SQLite file with a new one: a copy of a template is a database
    // of its own. Raises StoreError when the file cannot be changed.
    static void renew(const QString &sqliteFile);
};
