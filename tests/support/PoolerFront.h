#pragma once

#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

// A connection pooler's front before a real server, as far as a client sees it at the start:
// it listens on a Unix socket of its own (a folder as libpq's "host", the server's port) and
// refuses any connection whose start-up packet carries libpq's "options", as pgbouncer does
// unless told to ignore them; every other connection it passes on to the server unchanged.
class PoolerFront
{
public:
    // `serverSocket` is the server's own socket file (".s.PGSQL.PORT" in its folder).
    PoolerFront(const QString &serverSocket, int port);
    ~PoolerFront();
    PoolerFront(const PoolerFront &) = delete;
    PoolerFront &operator=(const PoolerFront &) = delete;

    bool isListening() const { return m_listener >= 0; }
    QString socketDir() const { return m_dir.path(); }
    int refused() const { return m_refused; } // connections refused for their options

private:
    void serve();
    void pass(int client);

    QTemporaryDir m_dir;
    QString m_server;
    int m_listener = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_refused{0};
    std::thread m_thread;
};
