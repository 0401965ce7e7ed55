#pragma once

#include "store/database/DatabaseIdentity.h"

class TableCursor;

namespace CursorIdentity {

// The identity of the database a cursor works on: an open cursor's connection is shared, a
// closed cursor's database is opened for it. Raises StoreError when it cannot be opened.
DatabaseIdentity of(const TableCursor &cursor);

} // namespace CursorIdentity
