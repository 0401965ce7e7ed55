#pragma once

#include "engine/ProtocolSummary.h"
#include "engine/SeatProgress.h"
#include "store/database/server/ServerSettings.h"

#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

class ProgressSender;

// Tells the server of a group session where this seat stands, beside the examination and never
// in its way: report() only hands the latest progress to a thread of its own, which sends it on
// a connection of its own, one statement per change (only the latest of changes that came while
// it was sending), and again regularly while an examination runs, as a sign of life. With the
// server slow or gone the latest progress waits and goes when the server is back. A server
// without the progress table (made by an earlier program) is sent nothing.
class ProgressReporter
{
public:
    // A reporter for the data folder's server; nothing when the folder has no server.
    static std::unique_ptr<ProgressReporter> forFolder(const QString &dataFolder);

    ProgressReporter(const ServerSettings &settings, const CarelessnessThresholds &thresholds);
    ~ProgressReporter();
    ProgressReporter(const ProgressReporter &) = delete;
    ProgressReporter &operator=(const ProgressReporter &) = delete;

    // From any thread; returns at once.
    void report(const SeatProgress &progress);

    // Statements the server has taken, for tests and the benchmark.
    int statementsSent() const;
    // Waits (at most `milliseconds`) until the server has taken the latest progress reported;
    // false when it has not. For tests and the benchmark: the program never waits.
    bool flush(int milliseconds) const;
    // The time between signs of life and between attempts to reach the server again.
    static void setIntervalsForTesting(int heartbeatMs, int retryMs);

    // What the reporter and its thread share (the thread may outlive the reporter).
    struct Mailbox
    {
        QMutex mutex;
        std::optional<SeatProgress> latest; // not yet taken by the thread
        std::atomic<int> sent{0};
        std::atomic<int> reported{0};  // progress reported, counted
        std::atomic<int> delivered{0}; // the count of the latest the server has taken
        int taken = 0;                 // the count of the latest taken by the thread (under the mutex)

        std::optional<SeatProgress> take();
    };

private:
    std::shared_ptr<Mailbox> m_mailbox = std::make_shared<Mailbox>();
    QThread *m_thread = nullptr; // left running at the end when the server holds it
    ProgressSender *m_sender = nullptr;
};
