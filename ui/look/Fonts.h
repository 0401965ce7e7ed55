#pragma once

#include <QString>

// The windows name the classic Windows fonts; where a machine lacks them, the pages' metric-compatible
// Liberation substitutes are used, keeping Cyrillic intact. Qt's own menus, dialogs and message
// boxes use the platform's general font, which falls back to DejaVu Sans.
namespace Fonts {

// The proportional family the general font falls back to (Debian's fonts-dejavu-core).
inline const QString ProportionalFallback = QStringLiteral("DejaVu Sans");

// Installs the substitutes; needs the application object.
void installSubstitutes();

} // namespace Fonts
