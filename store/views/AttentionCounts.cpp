/*
 * Opens a fresh connection to the folder's database, takes both attention figures from
 * AttentionViews and closes the connection on return. The presence of server settings decides
 * between the server and the folder's SQLite file. A StoreError on either path becomes an empty
 * result.
 */
#include "store/views/AttentionCounts.h"

#include "store/base/StoreError.h"
#include "store/database/Database.h"
#include "store/database/server/ServerConnection.h"
#include "store/database/server/ServerSchema.h"
#include "store/database/server/ServerSettings.h"
#include "store/transfer/FolderConnection.h"

#include <QAtomicInteger>


namespace {

QString uniqueName()
{
    // Atomic, so calls running on several threads at once still get different names.
    static QAtomicInteger<quint64> serial;
    return QStringLiteral("ustoyan-attention-counts:%1").arg(++serial);
}

AttentionCounts countsIn(Database &db, const AttentionCriteria &criteria, const QDate &today)
{
    AttentionCounts counts;
    // The empty filter counts results of every unit and date.
    counts.waiting = AttentionViews::waitingCount(db, criteria, {});
    counts.due = AttentionViews::due(db, today, {}).size();
    return counts;
}

} // namespace

std::optional<AttentionCounts> AttentionCounts::read(const QString &folder, const AttentionCriteria &criteria,
                                                     const QDate &today)
{
    try {
        if (ServerSettings::read(folder)) {
            ServerConnection server(folder, uniqueName());
            if (ServerSchema::isSeat(server.database()))
                return std::nullopt;
            // Declared after the connection it uses, so it is destroyed first.
            Database db(server.database(), server.settings().displayName());
            return countsIn(db, criteria, today);
        }
        FolderConnection file(folder, FolderConnection::Access::ReadOnly);
        Database db(file.database(), file.databaseFile());
        return countsIn(db, criteria, today);
    } catch (const StoreError &) {
        return std::nullopt; // locked, damaged, out of reach or older: the line waits for the next look
    }
}
