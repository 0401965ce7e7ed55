#pragma once

class QWidget;

// Every window on the screen it opens on, in one place: when a window is shown, a position that
// does not fit is moved onto the available area of that screen (the screen its middle is on, else
// the nearest), and a window larger than that area gets the area's size: a window that can be
// resized is made smaller, one of fixed size keeps its designed size inside a scroll area.
// install() watches every window of the program from then on.
namespace ScreenFit {

void install();
// Fits `window` now (what install() does at each showing).
void fit(QWidget *window);

} // namespace ScreenFit
