#pragma once

#include <QString>

class OperatorLock;

// The psychologist's password asked for on the screen (through MessageBoxes, so tests answer it):
// a wrong one is refused and the next try waits, each time longer; no hint is given.
namespace UnlockPrompt {

// True when the operator's part may be opened: at once without a password or in operator mode,
// else after the right password. `why` opens the request (may be empty).
bool open(OperatorLock &lock, const QString &why = {});
// True after the right password, whatever the mode (before the password is changed or removed).
bool confirm(OperatorLock &lock, const QString &why);

// The texts of the boxes.
QString request(const QString &why);
QString refusal(int waitSeconds);

} // namespace UnlockPrompt
