#pragma once

#include <QString>

#include <functional>

// The one way a window opens the user's guide at a section: `target` is a chapter's file name
// with an optional anchor, e.g. "91-messages-startup.md#startup-locked". Until the program has its
// own guide window, the guide's file is opened with the system's viewer; the guide window takes
// over with setOpener (and tests, to see what would be opened).
namespace GuideLink {

using Opener = std::function<void(const QString &target)>;

void openGuideAt(const QString &target);
// Empty: the system's viewer again.
void setOpener(Opener opener);

} // namespace GuideLink
