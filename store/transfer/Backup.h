#pragma once

#include <QString>

// A consistent copy of a data folder's database, taken even while the program writes to it.
namespace Backup {

// Copies the database of `folder` to `file` as one snapshot (SQLite's VACUUM INTO over a
// read-only connection). The copy appears under its name only when complete; an existing file
// is replaced. Raises StoreError with a one-line Russian text.
void copyDatabase(const QString &folder, const QString &file);

} // namespace Backup
