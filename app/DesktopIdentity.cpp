#include "app/DesktopIdentity.h"

#include <QGuiApplication>
#include <QPixmap>

namespace DesktopIdentity {

QIcon icon()
{
    QIcon all;
    for (const BuiltInPictures::Picture &size : IconSizes)
        all.addPixmap(QPixmap::fromImage(BuiltInPictures::image(size)));
    return all;
}

void apply()
{
    QGuiApplication::setApplicationName(Name);
    QGuiApplication::setDesktopFileName(Name);
    QGuiApplication::setWindowIcon(icon());
}

} // namespace DesktopIdentity
