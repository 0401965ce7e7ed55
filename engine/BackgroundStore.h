#pragma once

#include "store/keeping/PendingResult.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>

class QThread;

// Stores one finished result into its SQLite database on a thread of its own, over a connection
// of its own, so that the event loop never waits while another program holds the database: the
// windows paint and answer meanwhile. The result is stored at most once, whatever happens: the
// record goes in by its identifier unless one with that identifier is there already.
class BackgroundStore : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundStore(QObject *parent = nullptr);
    // Waits for the attempt under way (a few seconds at most) and tries no more: a result not
    // stored by then keeps its examination's journal, and the next start stores it, once.
    ~BackgroundStore() override;

    // Tries to store `result` into `databaseFile` for at most `patience`; finished() follows on
    // this object's thread. Nothing is started while a store is under way (false then).
    bool start(const QString &databaseFile, const PendingResult &result, std::chrono::milliseconds patience);
    bool running() const { return m_thread != nullptr; }
    const PendingResult &result() const { return m_result; }

signals:
    // `key`: the record's key in the table (-1 when unknown); when not stored, `error` says why.
    void finished(bool stored, qint64 key, const QString &error);

private:
    void done(bool stored, qint64 key, const QString &error);

    QThread *m_thread = nullptr;
    PendingResult m_result;
    std::atomic<bool> m_stop{false};
};
