#!/usr/bin/env python3
"""Writes PNGs as a C++ table of premultiplied ARGB32 pixels (ui/look/BuiltInPictures.h), so that the
program shows them without decoding a PNG at start-up. The premultiplication rounds as Qt's
qPremultiply does; only the standard library is used.

    png_pixels.py OUTPUT.cpp HEADER TABLE NAME=PNG...

HEADER declares `extern const BuiltInPictures::Table TABLE;`, which the output defines.
"""
import pathlib
import struct
import sys
import zlib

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


def decoded(path):
    """The width, height and RGBA rows of an 8-bit RGBA PNG without interlacing."""
    data = path.read_bytes()
    header = dict(chunks(data))[b"IHDR"]
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if (depth, colour, interlace) != (8, RGBA, 0):
        sys.exit(f"{path}: only 8-bit RGBA PNGs without interlacing are written as pixels")
    if any(kind in (b"gAMA", b"iCCP", b"sRGB", b"cHRM") for kind, _ in chunks(data)):
        sys.exit(f"{path}: a colour space chunk would make Qt change the pixels")
    raw = zlib.decompress(b"".join(body for kind, body in chunks(data) if kind == b"IDAT"))
    stride = width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        previous = unfiltered(line[0], line[1:], previous)
        rows.append(previous)
    return width, height, rows


def premultiplied(red, green, blue, alpha):
    def times_alpha(value):
        product = value * alpha
        return (product + (product >> 8) + 0x80) >> 8
    return (alpha << 24) | (times_alpha(red) << 16) | (times_alpha(green) << 8) | times_alpha(blue)


def pixel_lines(rows):
    values = [f"0x{premultiplied(*row[x:x + 4]):08x}u" for row in rows for x in range(0, len(row), 4)]
    return ["    " + ", ".join(values[at:at + 8]) + "," for at in range(0, len(values), 8)]


def main(output, header, table, *pictures):
    lines = ["// Written by ui/look/png_pixels.py; not edited by hand.", f'#include "{header}"', "",
             "namespace {", ""]
    entries = []
    for number, picture in enumerate(pictures):
        name, path = picture.split("=", 1)
        width, height, rows = decoded(pathlib.Path(path))
        lines += [f"const quint32 Pixels{number}[] = {{"] + pixel_lines(rows) + ["};", ""]
        entries.append(f'    {{"{name}", {width}, {height}, Pixels{number}}},')
    lines += ["const BuiltInPictures::Picture Pictures[] = {"] + entries + ["};", "", "} // namespace", ""]
    lines += [f"const BuiltInPictures::Table {table} = Pictures;", ""]
    pathlib.Path(output).write_text("\n".join(lines))


if __name__ == "__main__":
    main(*sys.argv[1:])
