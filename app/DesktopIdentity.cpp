#include "app/DesktopIdentity.h"

#include <QGuiApplication>

// The icon's resource lives in the static library: named once so the linker keeps it.
static void loadIconResource()
{
    Q_INIT_RESOURCE(desktop);
}

namespace DesktopIdentity {

QIcon icon()
{
    loadIconResource();
    QIcon all;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        all.addFile(QStringLiteral(":/ustoyan/%1.png").arg(size), QSize(size, size));
    return all;
}

void apply()
{
    QGuiApplication::setApplicationName(Name);
    QGuiApplication::setDesktopFileName(Name);
    QGuiApplication::setWindowIcon(icon());
}

} // namespace DesktopIdentity
