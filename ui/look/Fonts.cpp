#include "ui/look/Fonts.h"

#include "report/PageFonts.h"

#include <QFont>
#include <QGuiApplication>
#include <QStringList>

namespace Fonts {

namespace {

// Without a desktop that names a font, Qt asks for a generic family ("Sans Serif"), which no font
// carries; fontconfig then picks whatever its rules give, on a machine with only the Liberation
// fonts a monospaced one. A substitute is tried before that guess, and only when the family
// asked for is not installed, so a desktop's own font stays.
void installProportionalFallback()
{
    QStringList generic{QStringLiteral("Sans Serif"), QStringLiteral("sans-serif"), QStringLiteral("Sans")};
    const QString platformFamily = QGuiApplication::font().family();
    if (!generic.contains(platformFamily))
        generic.append(platformFamily);
    for (const QString &family : generic)
        QFont::insertSubstitution(family, ProportionalFallback);
}

} // namespace

void installSubstitutes()
{
    PageFonts::installSubstitutes();
    installProportionalFallback();
}

} // namespace Fonts
