#pragma once

#include "store/base/StoreError.h"
#include "store/keeping/PendingResult.h"

#include <QStringList>

class Database;
class TableCursor;

// The one way a result record enters the result table, for a finished examination and for a
// result kept earlier alike.
namespace ResultWriter {

// A record the result table can never take as it is: it is empty, lacks its identifier, or
// names a field the table does not have. Trying again changes nothing.
class RefusedRecord : public StoreError
{
public:
    using StoreError::StoreError;
};

// Raises RefusedRecord when `result` can never be stored in the open `results`.
void check(const TableCursor &results, const PendingResult &result);

// Where the cursor stands after a write: on the new record (a finished examination, shown next),
// or where it stood (results delivered from the outbox while the user looks at another).
enum class Placement { OnTheNewRecord, WhereItStood };

// Stores `result` unless a result with its identifier is there already (then false). On any
// failure nothing is stored, the cursor stays usable, and the error is raised (RefusedRecord, or
// StoreError for a fault of the database).
bool write(TableCursor &results, const PendingResult &result, Placement placement = Placement::OnTheNewRecord);

// The same into the result table of `db` whose columns are `columns`, by one statement and with no
// cursor: records arriving from another database inside the caller's transaction. A value given
// as nothing is stored as nothing.
bool write(Database &db, const QStringList &columns, const PendingResult &result);

// Whether the result table of `db` holds a result with the identifier `uuid` (on a server: one
// this login may read back). Raises StoreError when the table cannot be read.
bool isStored(Database &db, const QString &uuid);

} // namespace ResultWriter
