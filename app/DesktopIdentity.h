#pragma once

#include <QIcon>
#include <QString>

#include "ui/look/BuiltInPictures.h"

// How the desktop knows the program: the name of its desktop file (ustoyan.desktop), which is
// also the application name and so the class of its windows, and the window icon.
namespace DesktopIdentity {

inline const QString Name = QStringLiteral("ustoyan");

// The packaged icon's sizes (packaging/icons), built into the program as pixels.
extern const BuiltInPictures::Table IconSizes;

// The packaged icon in all its sizes.
QIcon icon();

// Names the application and its desktop file and gives every window the icon; after the
// application object is made.
void apply();

} // namespace DesktopIdentity
