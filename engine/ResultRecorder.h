#pragma once

#include "engine/ScoreState.h"
#include "store/keeping/PendingResult.h"
#include "store/keeping/ResultOutbox.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TableCursor;

// Who is examined: the five texts of the start window's card.
struct ExamineeCard
{
    QString surname;
    QString firstName;
    QString patronymic;
    QString unit;
    QString note;
};

// What became of a finished examination: stored in the result table, or else kept in the outbox
// to be stored later, or else (neither) written to a plain text file as a last resort.
struct RecordingOutcome
{
    bool stored = false;
    bool kept = false;
    QString error;          // why it was not stored (and, when not kept, why not kept)
    QString lastResortFile; // where the result was written when it was neither stored nor kept
    QStringList notices;    // what the outbox has to tell: a file set aside, a result set aside
    PendingResult result;   // the record as composed
    // Not stored because another program holds the SQLite database, and not kept either: the
    // caller stores it off the event loop (BackgroundStore), then keeps it if that fails too.
    bool held = false;
};

namespace ResultRecorder {

// The result record of a finished examination, with the given unique identifier, or a new one.
PendingResult compose(const ExamineeCard &card, const ScoreState &scores, const QString &answerProtocol,
                      const QDate &today, const QString &identifier = {});

// Stores the record (see ResultWriter::write); raises on any failure, the cursor staying usable.
void store(TableCursor &results, const PendingResult &result);
void store(TableCursor &results, const ExamineeCard &card, const ScoreState &scores,
           const QString &answerProtocol, const QDate &today);

// Stores a finished examination, delivering the outbox's older results for the same database
// first; when storing fails for any reason the result is kept in the outbox for this database,
// and when even that fails it is written to a text file beside the outbox (or in the system's
// temporary folder). Never raises.
RecordingOutcome record(TableCursor &results, const ResultOutbox &outbox, const ExamineeCard &card,
                        const ScoreState &scores, const QString &answerProtocol, const QDate &today);
// The same for a result already composed; one whose identifier is stored already counts as stored.
RecordingOutcome record(TableCursor &results, const ResultOutbox &outbox, const PendingResult &result);
// The same, except that a lock another program holds on an SQLite database is not waited for:
// then nothing more is tried and the outcome is `held`. The cursor's usual wait comes back after.
RecordingOutcome recordWithoutWaiting(TableCursor &results, const ResultOutbox &outbox, const PendingResult &result);
// A result that could not be stored (`error` says why) kept in the outbox for the database of
// `results`, or else written to the last-resort file. Never raises.
RecordingOutcome keepUnstored(const TableCursor &results, const ResultOutbox &outbox, const PendingResult &result,
                              const QString &error);

} // namespace ResultRecorder
