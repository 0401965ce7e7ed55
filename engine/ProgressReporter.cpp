#include "engine/ProgressReporter.h"

#include "store/database/server/ProgressTable.h"
#include "store/database/server/ServerStatement.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>

namespace {

std::atomic<int> heartbeatInterval{20'000};
std::atomic<int> retryInterval{5'000};

// The server refuses for good: no such table (a server made before it), or no right to it.
bool refusedForGood(const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    return state == QLatin1String("42P01") || state == QLatin1String("42501") || state == QLatin1String("42703");
}

QVariant sinceStamp(const std::optional<qint64> &stamp, qint64 now)
{
    return stamp ? QVariant(qint64(now - *stamp)) : QVariant();
}

} // namespace

// The reporter's thread: owns the connection and the timers, and sends.
class ProgressSender : public QObject
{
public:
    ProgressSender(std::shared_ptr<ProgressReporter::Mailbox> mailbox, ServerSettings settings,
                   CarelessnessThresholds thresholds)
        : m_mailbox(std::move(mailbox))
        , m_settings(std::move(settings))
        , m_thresholds(thresholds)
        , m_name(QStringLiteral("ustoyan-progress-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        m_settings.applicationName = QStringLiteral("ustoyan-progress");
    }

    // In the thread, first.
    void start()
    {
        m_heartbeat = new QTimer(this);
        m_heartbeat->setInterval(heartbeatInterval.load());
        // A sign of life only where nothing else was sent meanwhile: a seat answering steadily
        // sends one statement per answer and no more.
        connect(m_heartbeat, &QTimer::timeout, this, [this] {
            if (m_current && SeatStates::isActive(m_current->state)
                && (!m_lastSent.isValid() || m_lastSent.elapsed() >= m_heartbeat->interval() * 9 / 10))
                m_unsent = true;
            send();
        });
        m_heartbeat->start();
        m_retry = new QTimer(this);
        m_retry->setSingleShot(true);
        connect(m_retry, &QTimer::timeout, this, [this] { send(); });
    }

    // In the thread, last.
    void stop()
    {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    // Takes the latest progress, if a newer one came, and sends what is unsent.
    void send()
    {
        if (std::optional<SeatProgress> latest = m_mailbox->take()) {
            m_current = std::move(latest);
            m_currentCount = m_mailbox->taken;
            m_marks = ProgressMarks::of(*m_current, m_thresholds);
            m_unsent = true;
        }
        // While the server is away it is tried again at the retry's time, not at every change.
        if (!m_unsent || m_refused || !m_current || m_retry->isActive() || !connected())
            return;
        QSqlQuery rows;
        QSqlError error;
        if (ServerStatement::run(m_db, ProgressTable::upsertSql(), values(), rows, error)) {
            m_unsent = false;
            m_lastSent.start();
            ++m_mailbox->sent;
            m_mailbox->delivered = m_currentCount;
            return;
        }
        if (refusedForGood(error)) {
            m_refused = true;
            m_mailbox->delivered = -1;
            return;
        }
        m_db.close();
        m_retry->start(retryInterval.load());
    }

private:
    bool connected()
    {
        if (m_db.isOpen())
            return true;
        if (!m_db.isValid()) {
            m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            m_settings.configure(m_db);
        }
        QString settingsAfterOpening;
        if (m_settings.open(m_db, settingsAfterOpening).isEmpty())
            return true;
        m_retry->start(retryInterval.load());
        return false;
    }

    QVariantList values() const
    {
        const SeatProgress &p = *m_current;
        const qint64 now = SeatProgress::clock();
        return {QSysInfo::machineHostName(), p.surname, p.firstName, p.patronymic, p.unit,
                SeatStates::code(p.state), p.question, sinceStamp(p.startedAt, now), sinceStamp(p.lastAnswerAt, now),
                m_marks.fastAnswers, m_marks.longestRun, p.resumed, p.resultUuid};
    }

    std::shared_ptr<ProgressReporter::Mailbox> m_mailbox;
    ServerSettings m_settings;
    CarelessnessThresholds m_thresholds;
    QString m_name;
    QSqlDatabase m_db;
    QTimer *m_heartbeat = nullptr;
    QTimer *m_retry = nullptr;
    std::optional<SeatProgress> m_current;
    ProgressMarks m_marks;
    int m_currentCount = 0;
    QElapsedTimer m_lastSent;
    bool m_unsent = false;
    bool m_refused = false;
};

std::unique_ptr<ProgressReporter> ProgressReporter::forFolder(const QString &dataFolder)
{
    std::optional<ServerSettings> settings;
    try {
        settings = ServerSettings::read(dataFolder);
    } catch (const std::exception &) {
        return nullptr; // the program says what is wrong with the settings when it opens them
    }
    if (!settings)
        return nullptr;
    return std::make_unique<ProgressReporter>(*settings, CarelessnessThresholds::standard());
}

ProgressReporter::ProgressReporter(const ServerSettings &settings, const CarelessnessThresholds &thresholds)
{
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("progress"));
    m_sender = new ProgressSender(m_mailbox, settings, thresholds);
    m_sender->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::started, m_sender, [sender = m_sender] { sender->start(); });
    QObject::connect(m_thread, &QThread::finished, m_sender, [sender = m_sender] {
        sender->stop();
        delete sender;
    });
    m_thread->start();
}

// The last progress is sent if the server takes it at once. A server that does not answer holds
// the program's end for a few seconds at most: the thread is then left to the process's end
// (with the reporter gone it touches nothing of it but its own connection).
ProgressReporter::~ProgressReporter()
{
    QMetaObject::invokeMethod(
        m_sender,
        [sender = m_sender] {
            sender->send();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    if (m_thread->wait(QDeadlineTimer(3000)))
        delete m_thread;
}

void ProgressReporter::report(const SeatProgress &progress)
{
    bool waiting = false; // an earlier one not yet taken: the thread is on its way already
    {
        QMutexLocker locker(&m_mailbox->mutex);
        waiting = m_mailbox->latest.has_value();
        m_mailbox->latest = progress;
        ++m_mailbox->reported;
    }
    if (!waiting)
        QMetaObject::invokeMethod(m_sender, [sender = m_sender] { sender->send(); }, Qt::QueuedConnection);
}

std::optional<SeatProgress> ProgressReporter::Mailbox::take()
{
    QMutexLocker locker(&mutex);
    if (latest)
        taken = reported.load();
    return std::exchange(latest, std::nullopt);
}

bool ProgressReporter::flush(int milliseconds) const
{
    QDeadlineTimer deadline(milliseconds);
    while (m_mailbox->delivered.load() != m_mailbox->reported.load()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

int ProgressReporter::statementsSent() const
{
    return m_mailbox->sent.load();
}

void ProgressReporter::setIntervalsForTesting(int heartbeatMs, int retryMs)
{
    heartbeatInterval = heartbeatMs;
    retryInterval = retryMs;
}
