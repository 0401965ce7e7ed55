#pragma once

#include "store/database/server/ServerSettings.h"

#include <QSqlDatabase>

// A connection of its own to the server of a data folder's settings, for the data tool: open
// from construction (raising StoreError with the settings' message naming the server and the
// cause) and closed with the object. The folder must have a settings file.
class ServerConnection
{
public:
    ServerConnection(const QString &dataFolder, const QString &name);
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    QSqlDatabase &database() { return m_db; }
    const ServerSettings &settings() const { return m_settings; }

private:
    static ServerSettings required(const QString &dataFolder);

    ServerSettings m_settings;
    QString m_name;
    QSqlDatabase m_db;
};
