#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>

class QThread;

// Watches, on a thread of its own, for a data folder's database to become usable again: an SQLite
// file another program held, or a server that could not be reached. Each look is a connection of
// its own that waits for nothing; the event loop never waits on it. usable() is sent once.
class OpeningProbe : public QObject
{
    Q_OBJECT
public:
    explicit OpeningProbe(QObject *parent = nullptr);
    ~OpeningProbe() override; // stops the watch

    void start(const QString &folder, std::chrono::milliseconds every);
    bool running() const { return m_thread != nullptr; }

    // One look now, on the calling thread: whether the database takes a write at once.
    static bool usableNow(const QString &folder);

signals:
    void usable();

private:
    QThread *m_thread = nullptr;
    std::atomic<bool> m_stop{false};
};
