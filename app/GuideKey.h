#pragma once

#include <QString>

#include <functional>

class GuideWindow;
class QWidget;

// F1 in every window opens the user's guide at that window's section: one filter on the whole
// application, and one table from a window's class to its section. The guide window is made at
// its first use and lives until destroy().
namespace GuideKey {

// Installs the application-wide F1 (once; later calls do nothing).
void install();
// Removes it and closes the guide window.
void destroy();

// The guide shown at `anchor` (its beginning when empty or unknown), above a modal window too.
void open(const QString &anchor = {});
// The guide's section of `window` (its class, or for a print preview the printing section);
// empty when it has none of its own.
QString sectionOf(const QWidget *window);

// Asked before the guide is saved as a PDF (the psychologist's password when one is set).
void setSaveGate(std::function<bool()> gate);

// The guide window when it has been made; never makes it.
GuideWindow *windowIfMade();

} // namespace GuideKey
