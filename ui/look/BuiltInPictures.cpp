/*
 * Wraps compiled-in pixel arrays as images and finds them by name; the first match wins.
 */
#include "ui/look/BuiltInPictures.h"

#include <cstring>

namespace BuiltInPictures {

QImage image(const Picture &picture)
{
    // The image borrows the array, which must outlive it; a row of width 48 takes 192 bytes.
    return QImage(reinterpret_cast<const uchar *>(picture.pixels), picture.width, picture.height,
                  picture.width * int(sizeof(quint32)), QImage::Format_ARGB32_Premultiplied);
}

QPixmap pixmap(Table table, const char *name)
{
    for (const Picture &picture : table)
        if (std::strcmp(picture.name, name) == 0)
            return QPixmap::fromImage(image(picture));
    return QPixmap();
}

} // namespace BuiltInPictures
