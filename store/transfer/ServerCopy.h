#pragma once

#include "store/transfer/FolderMerge.h"

#include <QString>

// Brings one seat's register and results from its SQLite data folder to the server named by
// another folder's "server.ini".
namespace ServerCopy {

// In one transaction on the server: every register entry whose F, I, O and CH are not there yet,
// and every result whose identifier is not there yet (one without an identifier is recognised by
// all its stored fields, and gets a new identifier when taken).
// The keys stay behind: the server numbers its own records. The seat's folder is only read.
// Raises StoreError, changing nothing, on any failure.
FolderMerge::Counts run(const QString &sqliteFolder, const QString &serverFolder);

} // namespace ServerCopy
