#pragma once

#include <QString>

// Brings another seat's register and results into this data folder.
namespace FolderMerge {

struct Counts
{
    qint64 registerTaken = 0;
    qint64 registerSkipped = 0; // F, I, O and CH already there
    qint64 resultsTaken = 0;
    qint64 resultsSkipped = 0;  // already there
};

// In one transaction: every register entry of `otherFolder` whose F, I, O and CH are not yet
// in `folder`, and every result not yet there. A result is recognised by its unique identifier;
// one stored without an identifier by all its stored fields (record number aside). Results
// taken without an identifier get a new one. `otherFolder` is only read; neither database is
// upgraded, so one written by a newer program (with fields this one lacks) is refused. Merging
// the same folder again takes nothing. Raises StoreError, changing nothing, on any failure.
Counts run(const QString &folder, const QString &otherFolder);

} // namespace FolderMerge
