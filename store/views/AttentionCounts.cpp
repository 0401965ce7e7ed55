#include "store/views/AttentionCounts.h"

#include "store/base/StoreError.h"
#include "store/database/Database.h"
#include "store/database/server/ServerSchema.h"
#include "store/database/server/ServerSettings.h"
#include "store/files/DatabaseFile.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUrl>

namespace {

QString uniqueName()
{
    static QAtomicInt next;
    return QStringLiteral("ustoyan-attention-counts:%1").arg(next.fetchAndAddRelaxed(1));
}

// A connection of its own to the folder's database, for reading only; invalid when it cannot open.
QSqlDatabase openOwn(const QString &folder, const QString &name, bool &seat, QString &location)
{
    seat = false;
    if (const std::optional<ServerSettings> settings = ServerSettings::read(folder)) {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        settings->configure(connection);
        QString afterOpening;
        if (!settings->open(connection, afterOpening).isEmpty())
            return {};
        seat = ServerSchema::isSeat(connection);
        location = settings->displayName();
        return connection;
    }
    const QString file = DatabaseFile::in(folder);
    if (!QFileInfo::exists(file))
        return {};
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
    connection.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro"));
    if (!connection.open())
        return {};
    location = file;
    return connection;
}

} // namespace

std::optional<AttentionCounts> AttentionCounts::read(const QString &folder, const AttentionCriteria &criteria,
                                                     const QDate &today)
{
    const QString name = uniqueName();
    std::optional<AttentionCounts> counts;
    {
        bool seat = false;
        QString location;
        QSqlDatabase connection = openOwn(folder, name, seat, location);
        if (connection.isValid() && connection.isOpen() && !seat) {
            try {
                Database db(connection, location);
                AttentionCounts read;
                read.waiting = AttentionViews::waitingCount(db, criteria, {});
                read.due = AttentionViews::due(db, today, {}).size();
                counts = read;
            } catch (const StoreError &) {
                counts.reset(); // locked, damaged or older: the line waits for the next look
            }
        }
        connection.close();
    }
    QSqlDatabase::removeDatabase(name);
    return counts;
}
