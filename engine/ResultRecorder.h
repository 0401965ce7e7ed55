#pragma once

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

namespace ResultRecorder {

// Appends one result record with the card, the date and every score, and posts it.
// On any failure the started record is dropped, so the cursor stays usable, and the error is raised.
void record(TableCursor &results, const ExamineeCard &card, const ScoreState &scores,
            const QString &answerProtocol, const QDate &today);

} // namespace ResultRecorder
