#pragma once

#include <QString>

class OperatorLock;

// The psychologist's password asked for on the screen (through MessageBoxes, so tests answer it):
// a wrong one is refused and the next try waits, each time longer; no hint is given.
namespace UnlockPrompt {

// True when the operator's part may be opened: at once without a password or in operator mode,
// else after the right password. `why` opens the request (may be empty). While the database
// cannot be read and no password is known to be unset, it says so and stays shut.
bool open(OperatorLock &lock, const QString &why = {});
// True after the right password, whatever the mode (before the password is changed or removed);
// false, saying why, when the last look at the database failed.
bool confirm(OperatorLock &lock, const QString &why);

// The texts of the boxes.
QString request(const QString &why);
QString refusal(int waitSeconds);
// The database cannot be read now: `cause` is the read's own failure.
QString unreadable(const QString &cause);

} // namespace UnlockPrompt
