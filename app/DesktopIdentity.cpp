#include "app/DesktopIdentity.h"

#include "app/IconPixels.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

namespace DesktopIdentity {

QIcon icon()
{
    QIcon all;
    for (int i = 0; i < IconPixels::SquareCount; ++i) {
        const IconPixels::Square &square = IconPixels::Squares[i];
        const QImage image(reinterpret_cast<const uchar *>(square.pixels), square.side, square.side,
                           square.side * int(sizeof(quint32)), QImage::Format_ARGB32_Premultiplied);
        all.addPixmap(QPixmap::fromImage(image));
    }
    return all;
}

void apply()
{
    QGuiApplication::setApplicationName(Name);
    QGuiApplication::setDesktopFileName(Name);
    QGuiApplication::setWindowIcon(icon());
}

} // namespace DesktopIdentity
