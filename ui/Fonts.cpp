#include "Fonts.h"

#include <QFont>
#include <QStringList>

namespace Fonts {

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
}

} // namespace Fonts
