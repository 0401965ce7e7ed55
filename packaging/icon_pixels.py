#!/usr/bin/env python3
"""Writes the packaged icon's PNGs (icons/<N>x<N>/ustoyan.png) as a C++ source of premultiplied
ARGB32 pixels, so that the program hands the window system its icon without decoding PNGs at
start-up. The premultiplication rounds as Qt's qPremultiply does.

    icon_pixels.py ICONS_FOLDER OUTPUT.cpp
"""
import pathlib
import struct
import sys
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
RGBA = 6


def chunks(data):
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def paeth(left, up, up_left):
    estimate = left + up - up_left
    near_left, near_up, near_up_left = abs(estimate - left), abs(estimate - up), abs(estimate - up_left)
    if near_left <= near_up and near_left <= near_up_left:
        return left
    return up if near_up <= near_up_left else up_left


def unfiltered(kind, line, previous):
    out = bytearray(line)
    for i in range(len(out)):
        left = out[i - 4] if i >= 4 else 0
        up = previous[i]
        up_left = previous[i - 4] if i >= 4 else 0
        predictor = (0, left, up, (left + up) // 2, paeth(left, up, up_left))[kind]
        out[i] = (out[i] + predictor) & 0xFF
    return out


def rgba_rows(path):
    data = path.read_bytes()
    header = dict(chunks(data))[b"IHDR"]
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if (depth, colour, interlace) != (8, RGBA, 0):
        sys.exit(f"{path}: only 8-bit RGBA PNGs without interlacing are written as pixels")
    raw = zlib.decompress(b"".join(body for kind, body in chunks(data) if kind == b"IDAT"))
    stride = width * 4
    previous = bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        previous = unfiltered(line[0], line[1:], previous)
        yield previous
    if height != width:
        sys.exit(f"{path}: the icon is not square")


def premultiplied(red, green, blue, alpha):
    def times_alpha(value):
        product = value * alpha
        return (product + (product >> 8) + 0x80) >> 8
    return (alpha << 24) | (times_alpha(red) << 16) | (times_alpha(green) << 8) | times_alpha(blue)


def pixels(path):
    for row in rgba_rows(path):
        for x in range(0, len(row), 4):
            yield premultiplied(*row[x:x + 4])


def main(folder, output):
    lines = ['// Written by packaging/icon_pixels.py from packaging/icons; not edited by hand.',
             '#include "app/IconPixels.h"', '', 'namespace {', '']
    for size in SIZES:
        values = [f"0x{value:08x}u" for value in pixels(pathlib.Path(folder) / f"{size}x{size}" / "ustoyan.png")]
        lines.append(f"const quint32 Icon{size}[] = {{")
        lines += ["    " + ", ".join(values[at:at + 8]) + "," for at in range(0, len(values), 8)]
        lines += ["};", ""]
    lines += ["} // namespace", "", "const IconPixels::Square IconPixels::Squares[] = {"]
    lines += [f"    {{{size}, Icon{size}}}," for size in SIZES]
    lines += ["};", "", "const int IconPixels::SquareCount = int(sizeof(Squares) / sizeof(Squares[0]));", ""]
    pathlib.Path(output).write_text("\n".join(lines))


if __name__ == "__main__":
    main(*sys.argv[1:])
