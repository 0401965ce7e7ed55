#!/usr/bin/env python3
"""Turns the pixel drawings ui/look/icons/*.txt into PNG pictures beside them.

A drawing is a palette followed by a blank line and the rows of the picture:
    . transparent
    k #000000
    r #d01010

    ....kkkk........
    ...
Every row has the same length; each character is one pixel. Only the standard library is used.
"""
import pathlib
import struct
import sys
import zlib


def read_drawing(path):
    head, _, body = path.read_text(encoding="utf-8").partition("\n\n")
    palette = {}
    for line in head.splitlines():
        key, value = line.split()
        palette[key] = None if value == "transparent" else value
    rows = [row for row in body.splitlines() if row.strip()]
    width = len(rows[0])
    if any(len(row) != width for row in rows):
        sys.exit(f"{path}: rows of different length")
    return palette, rows


def rgba(colour):
    if colour is None:
        return (0, 0, 0, 0)
    colour = colour.lstrip("#")
    return (int(colour[0:2], 16), int(colour[2:4], 16), int(colour[4:6], 16), 255)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, palette, rows):
    raw = b""
    for row in rows:
        raw += b"\x00" + b"".join(bytes(rgba(palette[ch])) for ch in row)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def main():
    folder = pathlib.Path(__file__).resolve().parent.parent / "ui" / "icons"
    for drawing in sorted(folder.glob("*.txt")):
        palette, rows = read_drawing(drawing)
        write_png(drawing.with_suffix(".png"), palette, rows)
        print(drawing.with_suffix(".png").name)


if __name__ == "__main__":
    main()
