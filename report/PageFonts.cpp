#include "report/PageFonts.h"

#include <mutex>

namespace PageFonts {

void installSubstitutes()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        const QString sans = QStringLiteral("Liberation Sans");
        const QString serif = QStringLiteral("Liberation Serif");
        const QString mono = QStringLiteral("Liberation Mono");
        QFont::insertSubstitution(QStringLiteral("Arial"), sans);
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), sans);
        QFont::insertSubstitution(QStringLiteral("MS Serif"), serif);
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), serif);
        QFont::insertSubstitution(QStringLiteral("Courier New"), mono);
    });
}

QFont font(const QString &family)
{
    installSubstitutes();
    return QFont(family);
}

} // namespace PageFonts
