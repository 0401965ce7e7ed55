#pragma once

// What the server cases share: the server of the run's own, a timer, and a bare connection of
// their own beside the program's.
#include "EngineFolder.h"
#include "PostgresCluster.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <cstdio>

namespace ServerBench {

template <typename Work>
double elapsedMs(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The run's own server, started; nothing (and the reason printed) when it cannot run.
inline PostgresCluster *startedServer()
{
    PostgresCluster *cluster = EngineRows::server();
    if (cluster->isRunning())
        return cluster;
    std::fprintf(stderr, "no server: %s\n", qPrintable(cluster->reason()));
    return nullptr;
}

// A connection of Qt's driver named `name`, opened (the failure printed when it does not open).
inline QSqlDatabase openDirectly(const QString &name, const QString &host, int port, const QString &database,
                                 const QString &user)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(host);
    db.setPort(port);
    db.setDatabaseName(database);
    db.setUserName(user);
    if (!db.open())
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(db.lastError().text()));
    return db;
}

} // namespace ServerBench
