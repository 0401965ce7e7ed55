#pragma once

#include "ResultOutbox.h"
#include "ScoreState.h"

#include <QDate>
#include <QString>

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
// to be stored later (kept is false only when even the outbox could not be written).
struct RecordingOutcome
{
    bool stored = false;
    bool kept = false;
    QString error; // why it was not stored
};

namespace ResultRecorder {

// The result record of a finished examination, with the given unique identifier, or a new one.
PendingResult compose(const ExamineeCard &card, const ScoreState &scores, const QString &answerProtocol,
                      const QDate &today, const QString &identifier = {});

// Appends the record, sets its fields in recording order and posts it. On any failure the started
// record is dropped, so the cursor stays usable, and the error is raised.
void store(TableCursor &results, const PendingResult &result);
void store(TableCursor &results, const ExamineeCard &card, const ScoreState &scores,
           const QString &answerProtocol, const QDate &today);

// Stores a finished examination, delivering the outbox's older results first; when storing
// fails for any reason the result is kept in the outbox instead. Never raises.
RecordingOutcome record(TableCursor &results, const ResultOutbox &outbox, const ExamineeCard &card,
                        const ScoreState &scores, const QString &answerProtocol, const QDate &today);
// The same for a result already composed; one whose identifier is stored already counts as stored.
RecordingOutcome record(TableCursor &results, const ResultOutbox &outbox, const PendingResult &result);

} // namespace ResultRecorder
