/*
 * Keeps a database connection on a separate thread and reports the session's rows whenever the
 * server announces a change, with a periodic reading besides. SessionListener lives on that thread
 * and does all the blocking work; SessionWatcher stays with its creator, forwards the listener's
 * signals and passes requests over as queued calls. A failure in connecting, listening or reading
 * ends in lost(), which closes the connection and starts the retry timer, and connectAndRead()
 * then goes through the whole sequence again.
 */
#include "engine/SessionWatcher.h"

#include "store/database/server/ProgressTable.h"
#include "store/database/server/ServerNotifications.h"
#include "store/database/server/ServerStatement.h"

#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <memory>

namespace {

// Atomic because the caller's thread sets them while a listener's thread may be reading them.
std::atomic<int> pollInterval{5'000};
std::atomic<int> retryInterval{2'000};

const QString NoConnection = QStringLiteral("Нет связи с сервером «%1»: %2");

} // namespace

// The watcher's thread: the connection, the listening and the readings.
class SessionListener : public QObject
{
    Q_OBJECT
public:
    // Qt's connection names are shared by the whole process, so a random part keeps two watchers
    // from taking over each other's connection.
    SessionListener(ServerSettings settings)
        : m_settings(std::move(settings))
        , m_name(QStringLiteral("ustoyan-console-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        m_settings.applicationName = QStringLiteral("ustoyan-console");
    }

    // Runs on the watcher's thread, not in the constructor: timers and the database connection
    // must belong to the thread that uses them.
    void start()
    {
        // An interval of 0 fires when control returns to the event loop, so a burst of
        // notifications handled before that shares one reading.
        m_read = timer(0, [this] { read(); });
        m_retry = timer(retryInterval.load(), [this] { connectAndRead(); });
        m_poll = new QTimer(this);
        m_poll->setInterval(pollInterval.load());
        connect(m_poll, &QTimer::timeout, this, [this] {
            // While the connection is down the retry timer is in charge, and polling would only
            // fail.
            if (m_db.isOpen())
                read();
        });
        m_poll->start();
        connectAndRead();
    }

    void stop()
    {
        // The order matters: the notifier watches the connection's socket and must go before it
        // closes, and removeDatabase() expects that no QSqlDatabase object still refers to the
        // name.
        m_notifier.reset();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    void clear()
    {
        QSqlQuery rows;
        QSqlError error;
        if (!m_db.isOpen()) {
            emit cleared(QStringLiteral("нет связи с сервером «%1».").arg(m_settings.displayName()));
            return;
        }
        // A refused statement is only reported and does not drop the connection; if the server is
        // really gone, the next reading finds out.
        if (!ServerStatement::run(m_db, ProgressTable::clearSql(), {}, rows, error)) {
            emit cleared(error.text());
            return;
        }
        emit cleared(QString());
        read();
    }

signals:
    void rowsRead(const QList<SeatRow> &rows);
    void connectionLost(const QString &reason);
    void connected();
    void cleared(const QString &refusal);

private:
    QTimer *timer(int interval, std::function<void()> work)
    {
        auto *single = new QTimer(this);
        single->setSingleShot(true);
        single->setInterval(interval);
        connect(single, &QTimer::timeout, this, std::move(work));
        return single;
    }

    void connectAndRead()
    {
        // lost() closes the connection but leaves it registered, so a retry opens the same one
        // again instead of adding a second under the same name.
        if (!m_db.isValid()) {
            m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            m_settings.configure(m_db);
        }
        QString settingsAfterOpening;
        if (const QString failure = m_settings.open(m_db, settingsAfterOpening); !failure.isEmpty())
            return lost(failure);
        QSqlQuery rows;
        QSqlError error;
        // Listening comes before the first reading, so a change made between the two is still
        // announced. The server forgets LISTEN with the connection, hence it is repeated after
        // each opening.
        if (!ServerStatement::run(m_db, QStringLiteral("LISTEN ") + QLatin1String(ProgressTable::Channel), {}, rows, error))
            return lost(NoConnection.arg(m_settings.displayName(), error.text()));
        m_notifier = std::make_unique<QSocketNotifier>(ServerNotifications::socketOf(m_db), QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { arrived(); });
        if (m_lost) {
            m_lost = false;
            emit connected();
        }
        read();
    }

    void arrived()
    {
        const int notifications = ServerNotifications::consume(m_db);
        if (notifications < 0)
            return lost(NoConnection.arg(m_settings.displayName(), QStringLiteral("соединение разорвано")));
        if (notifications > 0 && !m_read->isActive())
            m_read->start(); // the notifications of one moment make one reading
    }

    void read()
    {
        // The exception must not escape into Qt's event loop, so a failed reading is treated as a
        // lost connection.
        try {
            emit rowsRead(SessionRows::read(m_db));
        } catch (const std::exception &error) {
            return lost(NoConnection.arg(m_settings.displayName(), QString::fromUtf8(error.what())));
        }
        // Notifications that came during the reading were taken off the socket with its answer
        // and wait in libpq: the socket will not tell of them again.
        arrived();
    }

    void lost(const QString &reason)
    {
        m_notifier.reset();
        m_read->stop();
        m_db.close();
        if (!m_lost) {
            m_lost = true;
            emit connectionLost(reason);
        }
        m_retry->start();
    }

    ServerSettings m_settings;
    QString m_name;
    QSqlDatabase m_db;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer *m_read = nullptr;
    QTimer *m_retry = nullptr;
    QTimer *m_poll = nullptr;
    bool m_lost = true; // until the first connection
};

SessionWatcher::SessionWatcher(const ServerSettings &settings, QObject *parent)
    : QObject(parent)
{
    // The rows cross threads in a queued signal, which needs the list type registered.
    qRegisterMetaType<QList<SeatRow>>();
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("session watcher"));
    m_listener = new SessionListener(settings);
    m_listener->moveToThread(m_thread);
    connect(m_listener, &SessionListener::rowsRead, this, &SessionWatcher::rowsRead);
    connect(m_listener, &SessionListener::connectionLost, this, &SessionWatcher::connectionLost);
    connect(m_listener, &SessionListener::connected, this, &SessionWatcher::connected);
    connect(m_listener, &SessionListener::cleared, this, &SessionWatcher::cleared);
    connect(m_thread, &QThread::started, m_listener, [listener = m_listener] { listener->start(); });
    // With the listener as context this runs on its own thread as that thread ends, so the
    // connection is removed where it was opened.
    connect(m_thread, &QThread::finished, m_listener, [listener = m_listener] {
        listener->stop();
        delete listener;
    });
    m_thread->start();
}

// The window closing does not wait for a server that does not answer: the thread then ends by
// itself once the attempt is over, and goes.
SessionWatcher::~SessionWatcher()
{
    // From here on no signal reaches the watcher, even if the thread outlives it.
    disconnect(m_listener, nullptr, this, nullptr);
    m_thread->quit();
    // Destroying a QThread that still runs aborts the program, so it is deleted here only after it
    // has ended within 200 ms.
    if (m_thread->wait(QDeadlineTimer(200)))
        delete m_thread;
    else
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

void SessionWatcher::clear()
{
    // Queued, so it runs after whatever the listener is doing, a connection attempt included.
    QMetaObject::invokeMethod(m_listener, [listener = m_listener] { listener->clear(); }, Qt::QueuedConnection);
}

void SessionWatcher::setIntervalsForTesting(int pollMs, int retryMs)
{
    // Timers take these values when a listener starts, so a watcher already running keeps its old
    // ones.
    pollInterval = pollMs;
    retryInterval = retryMs;
}

#include "SessionWatcher.moc"
