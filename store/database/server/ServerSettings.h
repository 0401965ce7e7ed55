#pragma once

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The PostgreSQL server of a group session, named by the data folder's "server.ini":
//
//   [server]
//   host=db.example          ; a host name, an address, or a folder holding the server's Unix socket
//   port=5432
//   database=ustoyan
//   user=seat01
//   sslmode=prefer           ; libpq's: disable, allow, prefer, require, verify-ca, verify-full
//   connect_timeout=5        ; seconds
//
// The file never holds a password: libpq finds one itself (~/.pgpass, PGPASSFILE) or uses peer
// or certificate authentication. Without the file the data folder's SQLite database is used.
struct ServerSettings
{
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString sslMode = QStringLiteral("prefer");
    int connectTimeout = 5;
    // How the server's lists of sessions name this connection: the program's own work, or a
    // connection of its own beside it (the session's progress, the console).
    QString applicationName = QStringLiteral("ustoyan");

    static QString fileName() { return QStringLiteral("server.ini"); }

    // The folder's settings, or nothing when it has no settings file. Raises StoreError when the
    // file is unreadable, lacks the database name, holds a password, or names an unknown sslmode.
    static std::optional<ServerSettings> read(const QString &dataFolder);

    // "host:port/database" for messages.
    QString displayName() const;

    // Configures a QPSQL connection with these settings and the session settings of the program
    // (not yet opened).
    void configure(QSqlDatabase &db) const;
    // Opens `db` as configure() set it up: empty when it opened, else connectionFailure()'s text.
    // A pooler that refuses the session settings with the connection (pgbouncer refuses libpq's
    // "options" unless told to ignore them) is asked once more without them, and the settings
    // follow as statements; `settingsAfterOpening` then holds them, for every reopening.
    QString open(QSqlDatabase &db, QString &settingsAfterOpening) const;

    // The Russian text for a failed connection: names the server and the cause
    // (refused, timeout, authentication, missing database, anything else as libpq said it).
    QString connectionFailure(const QString &driverText) const;

private:
    QString connectOptions() const; // libpq's, less the session settings
};
