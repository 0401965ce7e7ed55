#pragma once

class QDialog;

// Every modal box and dialog of the program is shown through here (message boxes, the password
// box, file choosers, previews, the register), so that all of them can be closed at once when the
// psychologist's work at the seat ends: when operator mode ends, whatever was opened in it closes
// as cancelled before anything else can be clicked, and none that the code behind it would open
// next is shown until the program is back in its event loop.
namespace ModalDialogs {

// What exec() gives for a dialog closed by cancelAll() or refused while the ending runs.
inline constexpr int Cancelled = -1;

// Shows `dialog` modally and gives its result, or Cancelled.
int exec(QDialog &dialog);

// Closes every dialog shown by exec() now, the innermost first, as cancelled; until the event
// loop is reached again, every further one is refused (Cancelled) without being shown.
void cancelAll();
// Whether dialogs are being refused now (boxes answered by a test's responder ask here too).
bool refusing();
// Whether any dialog shown by exec() is open.
bool anyOpen();

} // namespace ModalDialogs
