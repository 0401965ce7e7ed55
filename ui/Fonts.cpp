#include "ui/Fonts.h"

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
    const QString sans = QStringLiteral("Liberation Sans");
    const QString serif = QStringLiteral("Liberation Serif");
    const QString mono = QStringLiteral("Liberation Mono");
    QFont::insertSubstitution(QStringLiteral("Arial"), sans);
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), sans);
    QFont::insertSubstitution(QStringLiteral("MS Serif"), serif);
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), serif);
    QFont::insertSubstitution(QStringLiteral("Courier New"), mono);
    installProportionalFallback();
}

} // namespace Fonts
