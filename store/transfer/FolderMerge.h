#pragma once

#include "store/transfer/RecordTransfer.h"

#include <QString>

// Brings another seat's register and results into this data folder.
namespace FolderMerge {

using Counts = RecordTransfer::Counts;

// Every register entry and result of `otherFolder` not yet in `folder`, in one transaction (see
// RecordTransfer::run). Both must be SQLite data folders that check finds sound, and two
// different ones; neither is upgraded. Merging the same folder again takes nothing. Raises
// StoreError, changing nothing, on any failure.
Counts run(const QString &folder, const QString &otherFolder);

} // namespace FolderMerge
