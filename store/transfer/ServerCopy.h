#pragma once

#include "store/transfer/RecordTransfer.h"

#include <QString>

// Brings one seat's register and results from its SQLite data folder to the server named by
// another folder's "server.ini".
namespace ServerCopy {

// Every register entry and result of the seat not yet on the server, in one transaction there
// (see RecordTransfer::run). The seat's folder is only read. Raises StoreError, changing nothing,
// on any failure.
RecordTransfer::Counts run(const QString &sqliteFolder, const QString &serverFolder);

} // namespace ServerCopy
