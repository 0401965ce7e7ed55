#pragma once

#include <QString>

class Database;

// Which database a record belongs to: a random identifier stored inside the database when it is
// created (or brought up to date), and a name people can read: the data folder of a SQLite file,
// "host:port/database" for a server. Two databases never share an identifier, wherever they are
// reached from; the name only helps people find them.
struct DatabaseIdentity
{
    QString id;
    QString name;

    bool isKnown() const { return !id.isEmpty(); }
    // The same database: both identifiers known and equal.
    bool sameAs(const DatabaseIdentity &other) const { return isKnown() && id == other.id; }

    // The identity of an open database, read when its connection opened. An older database that
    // was not brought up to date (opened for reading only) has an empty id.
    static DatabaseIdentity of(Database &db);
    // Reads it from the database itself; raises StoreError when it cannot be read.
    static DatabaseIdentity read(Database &db);

    // Gives a database without an identifier a new one (inside the caller's transaction); on a
    // server, the program's roles may read it and nobody else.
    static void establish(Database &db);
    // Replaces the identifier of a SQLite file with a new one: a copy of a template is a database
    // of its own. Raises StoreError when the file cannot be changed.
    static void renew(const QString &sqliteFile);
};
