#pragma once

#include <QtGlobal>

// The packaged icon's sizes as premultiplied ARGB32 pixels, written at build time from its PNGs
// (packaging/icon_pixels.py), so that start-up decodes no PNG.
namespace IconPixels {

struct Square
{
    int side;
    const quint32 *pixels; // side × side, row by row
};

extern const Square Squares[];
extern const int SquareCount;

} // namespace IconPixels
