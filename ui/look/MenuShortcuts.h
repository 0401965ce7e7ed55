#pragma once

class QMenu;
class QWidget;

// A menu whose entries are reachable from the keyboard in a whole window: every entry of `menu`,
// those there now and those added later, is added to `window` too, so that its shortcut (shown in
// the menu) works wherever the focus is in that window.
namespace MenuShortcuts {

void follow(QMenu &menu, QWidget &window);

} // namespace MenuShortcuts
