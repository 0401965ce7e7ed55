#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The server's table of a group session's progress: one row per seat login, written by that seat
// only and read by the operators, announced on a channel at every change.
//
// The server enforces it: the seat's login is the row's key, forced to the session's user by a
// trigger whatever a statement says; a seat inserts, changes and reads only its own row; the
// operators read every row and may delete them (clearing the list); every insert and update is
// announced on Channel by a trigger, so a seat cannot announce a change of another seat's row
// (though it may notify anything itself: a watcher takes a notification only as "read again").
namespace ProgressTable {

inline constexpr const char *Name = "UstoyanProgress";
inline constexpr const char *Channel = "ustoyan_progress";

// The table, its triggers and its rights, each statement harmless when run again: for a new
// server and for mending one made before the table existed.
QStringList creationStatements();

// True when the connected role should make the table: it is missing and the role owns the
// result table (that is, it may create tables beside it).
bool missingAndOurs(QSqlDatabase &db);

// The one statement a seat sends at each change, with 13 values in this order: computer, F, I,
// O, CH, state code, question, milliseconds since the start (null before it), milliseconds since
// the last answer (null before it), fast answers, longest run, resumed count, the result's
// identifier. The times are taken back from the server's clock, so that the seats' clocks do not
// matter. An operator's computer is listed once an examination begins there, not while it waits.
QString upsertSql();

// Every row, ordered by seat: Seat, Computer, F, I, O, CH, State, Question, FastAnswers,
// LongestRun, Resumed, ResultUuid, StartedAt, LastAnswerAt (timestamps), then milliseconds
// since the start, since the last answer and since the last update, by the server's clock.
QString readSql();
// Clears the list (the operators' right).
QString clearSql();

} // namespace ProgressTable
