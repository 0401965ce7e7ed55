#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

class Database;

// The one way a whole register entry enters the register of a database in one statement.
namespace RegisterWriter {

// Adds an entry with `fields` (name and value; a value given as nothing is stored as nothing) to
// the register of `db`, inside the caller's transaction when there is one. Raises StoreError.
void add(Database &db, const QList<std::pair<QString, QVariant>> &fields);

} // namespace RegisterWriter
