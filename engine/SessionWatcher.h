#pragma once

#include "engine/SessionRows.h"
#include "store/database/server/ServerSettings.h"

#include <QList>
#include <QObject>
#include <QThread>

class SessionListener;

// Watches a group session's progress on the server from a thread of its own, with a connection
// of its own: it listens for the seats' announcements and reads every line again at each (a
// notification is only "something changed"; what it says is never used), and now and then
// besides. When the server drops it says so, tries again, and says when it is back, reading
// everything again at once. Nothing here waits in the caller's thread.
class SessionWatcher : public QObject
{
    Q_OBJECT
public:
    explicit SessionWatcher(const ServerSettings &settings, QObject *parent = nullptr);
    ~SessionWatcher() override;

    // Clears the list on the server (an operator's right: every seat's line goes; a seat still
    // examining writes its line again at its next change), then reads it again. Returns at once;
    // a refusal is told by cleared().
    void clear();

    // The time between readings without a notification, and between attempts to reconnect.
    static void setIntervalsForTesting(int pollMs, int retryMs);

signals:
    void rowsRead(const QList<SeatRow> &rows);
    // The server cannot be reached (or was lost): the reason in Russian.
    void connectionLost(const QString &reason);
    void connected();
    // The list was cleared (an empty text), or why it was not.
    void cleared(const QString &refusal);

private:
    QThread *m_thread = nullptr; // left to end by itself when a connection attempt holds it
    SessionListener *m_listener = nullptr;
};
