#pragma once

// Examinations interrupted by a crash of the program or the machine, found at start-up: one for
// the database the program works on, at its place, is offered to be continued (or, declined
// twice, discarded); one whose result reached that database or the outbox is only removed; one
// answered to the end but not stored is stored, with a message and no question; those of other databases are left alone and named once, and so are those of
// the same database at another place (this one then looks like a copy of it); a damaged journal is
// set aside with a message. Nothing here blocks the start.
namespace ExamRecovery {

// Asks at once (tests call it after showing the main window).
void offer();
// Asks as soon as the event loop runs, after the main window is shown.
void offerWhenShown();

} // namespace ExamRecovery
