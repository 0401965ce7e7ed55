/*
 * Tests whether a folder's database can be opened, through a throwaway connection, and repeats the
 * test on a worker thread until it succeeds. usableNow() picks the server or the SQLite check by
 * the folder's settings. start() loops over it and hands success back to the object's own thread,
 * which clears up the worker and then emits usable(). The two threads share the atomic stop flag;
 * m_thread is changed only on the object's side.
 */
#include "engine/OpeningProbe.h"

#include "store/database/server/ServerSettings.h"
#include "store/files/DatabaseFile.h"
#include "store/platform/SqlDrivers.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

namespace {

QString uniqueConnectionName()
{
    // Atomic because usableNow() may run on the watching thread and on a caller's thread at once,
    // and Qt's connection names must differ.
    static QAtomicInteger<quint64> serial;
    return QStringLiteral("ustoyan-opening-probe:%1").arg(++serial);
}

// The write lock taken and given back at once (a lock held elsewhere fails it without waiting).
bool sqliteTakesWrites(QSqlDatabase &connection, const QString &file)
{
    if (!QFileInfo(file).isFile())
        return false;
    // The URI option makes SQLite honour "?mode=rw", which keeps it from creating a missing file;
    // the zero timeout replaces Qt's default wait on a busy database.
    connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=0"));
    connection.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    if (!connection.open())
        return false;
    QSqlQuery query(connection);
    const bool taken = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (taken)
        query.exec(QStringLiteral("ROLLBACK"));
    const bool read = taken && query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    query.finish();
    return read;
}

bool serverAnswers(QSqlDatabase &connection, const ServerSettings &settings)
{
    settings.configure(connection);
    QString afterOpening;
    return settings.open(connection, afterOpening).isEmpty();
}

} // namespace

OpeningProbe::OpeningProbe(QObject *parent)
    : QObject(parent)
{
}

OpeningProbe::~OpeningProbe()
{
    // Set before waiting, or the loop would go on for as long as the database stays unusable.
    m_stop = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool OpeningProbe::usableNow(const QString &folder)
{
    const QString name = uniqueConnectionName();
    bool usable = false;
    try {
        const std::optional<ServerSettings> settings = ServerSettings::read(folder);
        QSqlDatabase connection = SqlDrivers::add(settings ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), name);
        usable = settings ? serverAnswers(connection, *settings) : sqliteTakesWrites(connection, DatabaseFile::in(folder));
        connection.close();
    } catch (const std::exception &) {
        usable = false; // a settings file that cannot be read: the opening itself says why
    }
    // Done after the block above, where the last QSqlDatabase handle has gone out of scope; Qt
    // warns about removing a connection still in use.
    QSqlDatabase::removeDatabase(name);
    return usable;
}

void OpeningProbe::start(const QString &folder, std::chrono::milliseconds every)
{
    if (m_thread)
        return;
    m_thread = QThread::create([this, folder, every] {
        while (!m_stop) {
            if (usableNow(folder)) {
                // Queued to the object's thread because a thread cannot wait for its own end.
                QMetaObject::invokeMethod(this, [this] {
                    m_thread->wait();
                    delete m_thread;
                    // Cleared before the signal, so that a slot may call start() again.
                    m_thread = nullptr;
                    emit usable();
                }, Qt::QueuedConnection);
                return;
            }
            // Short naps, so that stopping never waits long.
            for (auto slept = std::chrono::milliseconds(0); slept < every && !m_stop; slept += std::chrono::milliseconds(50))
                QThread::msleep(50);
        }
    });
    m_thread->setObjectName(QStringLiteral("opening-probe"));
    m_thread->start();
}
