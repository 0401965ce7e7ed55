#include "app/AttentionWatch.h"

#include "app/SeatLock.h"
#include "engine/FollowUp.h"
#include "store/views/AttentionCounts.h"
#include "ui/look/Guard.h"
#include "ui/windows/Unit1.h"

#include <QEvent>
#include <QThread>
#include <QTimer>

AttentionWatch::AttentionWatch(Form1 &start, SeatLock &lock, const QString &folder)
    : QObject(&start)
    , m_start(start)
    , m_lock(lock)
    , m_folder(folder)
{
    start.installEventFilter(this);
    auto *timer = new QTimer(this);
    timer->setInterval(RereadInterval);
    connect(timer, &QTimer::timeout, this, [this] { Guard::guarded([this] { look(); }); });
    timer->start();
}

AttentionWatch::~AttentionWatch()
{
    if (m_reading)
        m_reading->wait();
}

bool AttentionWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_start && event->type() == QEvent::Show)
        QTimer::singleShot(0, this, [this] { Guard::guarded([this] { look(); }); });
    return QObject::eventFilter(watched, event);
}

void AttentionWatch::look()
{
    if (!m_start.isVisible() || m_lock.lock().isLocked()) {
        m_start.hideAttention();
        return;
    }
    if (m_reading)
        return;
    const AttentionCriteria criteria = FollowUpSettings::standard().attention;
    const QString folder = m_folder;
    QPointer<AttentionWatch> self(this);
    m_reading = QThread::create([self, folder, criteria] {
        const std::optional<AttentionCounts> counts = AttentionCounts::read(folder, criteria, QDate::currentDate());
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self, [self, counts] {
                if (self)
                    Guard::guarded([&] { self->show(counts.has_value(), counts ? counts->waiting : 0, counts ? counts->due : 0); });
            },
            Qt::QueuedConnection);
    });
    connect(m_reading, &QThread::finished, m_reading, &QObject::deleteLater);
    m_reading->start();
}

void AttentionWatch::show(bool read, qint64 waiting, qint64 due)
{
    // The seat may have been locked while the counts were read.
    if (!read || !m_start.isVisible() || m_lock.lock().isLocked()) {
        m_start.hideAttention();
        return;
    }
    m_start.showAttention(waiting, due);
}
