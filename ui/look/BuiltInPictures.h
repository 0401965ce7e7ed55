#pragma once

#include <QImage>
#include <QPixmap>
#include <QtGlobal>

#include <span>

// Pictures compiled into the program as premultiplied ARGB32 pixels, written at build time from
// their PNGs (ui/look/png_pixels.py, the add_built_in_pictures step of the build), so that showing
// them decodes nothing. They are the same pixels Qt decodes from the PNGs.
namespace BuiltInPictures {

struct Picture
{
    const char *name;
    int width;
    int height;
    const quint32 *pixels; // width × height, row by row
};

using Table = std::span<const Picture>;

// The picture's pixels, shared, not copied.
QImage image(const Picture &picture);

// The picture of that name in the table; a null pixmap if there is none.
QPixmap pixmap(Table table, const char *name);

} // namespace BuiltInPictures
