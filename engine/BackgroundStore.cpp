/*
 * Writes one result into SQLite from a worker thread, trying again while the database is locked.
 * start() copies the result and launches the thread, whose loop calls attempt() with a new
 * connection each time. The last Outcome is posted as a queued call to done(), which runs on the
 * object's own thread, joins and deletes the worker and then emits finished(). A non-null m_thread
 * marks a store under way, and m_stop is the one member the worker reads.
 */
#include "engine/BackgroundStore.h"

#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/database/Database.h"
#include "store/database/Dialect.h"
#include "store/keeping/ResultWriter.h"
#include "store/platform/SqlDrivers.h"

#include <QAtomicInteger>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>
#include <QUrl>

namespace {

struct Outcome
{
    bool stored = false;
    qint64 key = -1;
    QString error;
    bool worthRetrying = false; // the database was held by another program
};

QString uniqueConnectionName()
{
    static QAtomicInteger<quint64> serial;
    return QStringLiteral("ustoyan-background-store:%1").arg(++serial);
}

// One attempt over a new connection; a lock held by another program is waited out for at most
// `wait` (SQLite's busy timeout), never on the event loop's thread.
Outcome attempt(const QString &file, const PendingResult &result, std::chrono::milliseconds wait)
{
    const QString name = uniqueConnectionName();
    Outcome outcome;
    {
        QSqlDatabase connection = SqlDrivers::add(QStringLiteral("QSQLITE"), name);
        connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(wait.count()));
        // The path is fully encoded so that a "?" or "#" in a folder name is not read as part of
        // the URI. With mode=rw a missing file is an error instead of being created empty.
        connection.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
        try {
            Database db(connection, file);
            if (!connection.open())
                db.fail(connection.lastError(), Tables::Results, StoreError::Moment::Using);
            // As durable as the program's own connection: the record is on disk at the commit.
            for (const Dialect::Setting &setting : db.dialect().durabilitySettings())
                db.run(setting.set, {}, Tables::Results);
            const std::optional<Database::StoredTable> table = db.describe(Tables::Results);
            if (!table)
                throw StoreError::missingTable(Tables::Results, file);
            QStringList columns;
            for (const auto &column : table->columns)
                columns << column.first;
            ResultWriter::write(db, columns, result);
            // Looked up by identifier, not by last inserted row, so the key is also right when the
            // record was there already.
            const QVariant key = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                                               .arg(Dialect::quoted(ResultField::NN), Dialect::quoted(Tables::Results),
                                                    Dialect::quoted(ResultField::Uuid), db.dialect().placeholder(1)),
                                           {result.uuid}, Tables::Results);
            outcome.stored = true;
            outcome.key = key.isNull() ? -1 : key.toLongLong();
        } catch (const StoreError &error) {
            outcome.error = error.text();
            // Any other error ends the loop in start() at once, whatever patience is left.
            outcome.worthRetrying = error.cause() == StoreError::Cause::Locked || error.cause() == StoreError::Cause::Conflict;
        } catch (const std::exception &error) {
            outcome.error = QString::fromUtf8(error.what());
        }
        connection.close();
    }
    // The block above has ended, so no handle to the connection is left; Qt requires that before a
    // connection is removed.
    QSqlDatabase::removeDatabase(name);
    return outcome;
}

} // namespace

BackgroundStore::BackgroundStore(QObject *parent)
    : QObject(parent)
{
}

BackgroundStore::~BackgroundStore()
{
    // The worker looks at this flag only between attempts. The wait below is needed because the
    // worker still uses this object to post its outcome.
    m_stop = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool BackgroundStore::start(const QString &databaseFile, const PendingResult &result, std::chrono::milliseconds patience)
{
    if (m_thread)
        return false;
    m_result = result;
    m_thread = QThread::create([this, databaseFile, result, patience] {
        // Attempts of a few seconds each until the patience is spent: a lock that passes is
        // used as soon as it passes.
        constexpr std::chrono::milliseconds EachWait{2000};
        const QDeadlineTimer deadline(patience);
        Outcome outcome;
        do {
            // With a patience of 5 s and a lock that stays, the waits are about 2000, 2000 and
            // 1000 ms. The lower bound of 1 ms keeps the timeout positive when the time has just
            // run out.
            outcome = attempt(databaseFile, result, std::min(EachWait, std::max(std::chrono::milliseconds(1),
                                                                               std::chrono::milliseconds(deadline.remainingTime()))));
        } while (!outcome.stored && outcome.worthRetrying && !deadline.hasExpired() && !m_stop);
        QMetaObject::invokeMethod(
            this, [this, outcome] { done(outcome.stored, outcome.key, outcome.error); }, Qt::QueuedConnection);
    });
    m_thread->setObjectName(QStringLiteral("background-store"));
    m_thread->start();
    return true;
}

void BackgroundStore::done(bool stored, qint64 key, const QString &error)
{
    // The worker posts this call before its function returns, so it may still be running, and a
    // running QThread must not be deleted.
    m_thread->wait();
    delete m_thread;
    // Cleared before the signal, so that a slot can call start() again.
    m_thread = nullptr;
    emit finished(stored, key, error);
}
