#pragma once

#include <QString>

class Database;
class FolderConnection;

// The one road by which a seat's register and results enter another database, a data folder's
// file or a server alike: read from the seat's SQLite database, matched by RecordIdentity, written
// by the register writer and the result writer.
namespace RecordTransfer {

struct Counts
{
    qint64 registerTaken = 0;
    qint64 registerSkipped = 0; // F, I, O and CH already there
    qint64 resultsTaken = 0;
    qint64 resultsSkipped = 0;  // already there
    qint64 followUpTaken = 0;   // the psychologist's follow-up records
    qint64 followUpSkipped = 0; // already there
};

// Raises StoreError "Папка «folder» не принята для слияния: ..." when check faults the folder's
// database: its results would arrive incomplete (a field missing) or not at all.
void requireSound(FolderConnection &connection, const QString &folder);

// In one transaction on `target`: every register entry of `source` naming a person not yet there,
// every result not yet there and every follow-up record not yet there (by its identifier); results taken without an identifier get a new one. The source
// is only read and must be sound; the target is not upgraded, so a source with a field the
// target lacks is refused. `sourceFolder` and `targetFolder` name the two in messages. Raises
// StoreError, changing nothing, on any failure.
Counts run(FolderConnection &source, const QString &sourceFolder, Database &target, const QString &targetFolder);

} // namespace RecordTransfer
