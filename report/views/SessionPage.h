#pragma once

#include "engine/SessionRows.h"
#include "report/views/ViewPage.h"

#include <QDateTime>

// The list of a group session on A4 pages: who was examined at which seat, when the examination
// began and when the last answer came, where it stands and its marks, a line per seat over as
// many pages as it needs.
namespace SessionPage {

// The columns of the list: place, person, start, last answer, state, marks.
QStringList headings();
QStringList cells(const SeatRow &row, const SeatMarks &marks, qint64 agedMs);

ViewDocument document(const QList<SeatRow> &rows, const QDateTime &readAt, qint64 agedMs,
                      const SessionSettings &settings, const CarelessnessThresholds &thresholds);

} // namespace SessionPage
