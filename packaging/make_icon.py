#!/usr/bin/env python3
"""Draws the program's icon, the emblem's shield with its star, as icons/ustoyan.svg and as
icons/<N>x<N>/ustoyan.png in the usual hicolor sizes. The geometry and colours are those the
start window's emblem is painted with. Only the standard library is used: the PNGs come from a
small anti-aliased scanline filler, so they do not depend on an SVG renderer being installed.
"""
import math
import pathlib
import struct
import zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
VIEW = (-1.0, 1.0, 68.0)  # left, top and side of the square drawn, in the emblem's units

GOLD = (0xD4, 0xA0, 0x17)
DARK_GOLD = (0x8A, 0x64, 0x08)
CRIMSON_TOP, CRIMSON_BOTTOM = (0xC8, 0x1E, 0x1E), (0x7A, 0x0C, 0x0C)
GRADIENT_TOP, GRADIENT_BOTTOM = 4.0, 66.0
SHIELD_PEN, STAR_PEN = 3.0, 1.0

# The shield: straight top and sides, two cubic curves meeting at the point below.
SHIELD_PATH = "M6 4 L60 4 L60 36 C60 52 46 60 33 66 C20 60 6 52 6 36 Z"
SHIELD_CURVES = [((60, 36), (60, 52), (46, 60), (33, 66)), ((33, 66), (20, 60), (6, 52), (6, 36))]
STAR_CENTRE, STAR_OUTER, STAR_INNER = (33.0, 32.0), 18.0, 7.2


def star_points():
    points = []
    for i in range(10):
        radius = STAR_OUTER if i % 2 == 0 else STAR_INNER
        angle = -math.pi / 2 + i * math.pi / 5
        points.append((STAR_CENTRE[0] + radius * math.cos(angle), STAR_CENTRE[1] + radius * math.sin(angle)))
    return points


def cubic(p0, p1, p2, p3, steps=32):
    for i in range(1, steps + 1):
        t = i / steps
        u = 1 - t
        yield (u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0],
               u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1])


def shield_points():
    points = [(6.0, 4.0), (60.0, 4.0), (60.0, 36.0)]
    for curve in SHIELD_CURVES:
        points.extend(cubic(*curve))
    return points


def offset(points, distance):
    """The closed polygon moved `distance` outwards along its normals, with mitred corners."""
    area = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(points, points[1:] + points[:1]))
    turn = 1 if area > 0 else -1  # the outward side of each edge depends on the orientation
    normals = []
    for a, b in zip(points, points[1:] + points[:1]):
        dx, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dx, dy)
        normals.append((turn * dy / length, -turn * dx / length))
    moved = []
    for i, p in enumerate(points):
        n0, n1 = normals[i - 1], normals[i]
        scale = distance / (1 + n0[0] * n1[0] + n0[1] * n1[1])
        moved.append((p[0] + (n0[0] + n1[0]) * scale, p[1] + (n0[1] + n1[1]) * scale))
    return moved


def coverage(rings, size, rows=16):
    """Fraction of each pixel inside the rings (even-odd), from `rows` sample lines per pixel."""
    left, top, side = VIEW
    scale = size / side
    edges = []
    for ring in rings:
        for a, b in zip(ring, ring[1:] + ring[:1]):
            edges.append(((a[0] - left) * scale, (a[1] - top) * scale, (b[0] - left) * scale, (b[1] - top) * scale))
    cover = [[0.0] * size for _ in range(size)]
    for line in range(size * rows):
        y = (line + 0.5) / rows
        crossings = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                           for x0, y0, x1, y1 in edges if (y0 <= y < y1) or (y1 <= y < y0))
        row = cover[line // rows]
        for start, end in zip(crossings[::2], crossings[1::2]):
            start, end = max(start, 0.0), min(end, float(size))
            for x in range(int(start), min(int(math.ceil(end)), size)):
                row[x] += (min(end, x + 1) - max(start, x)) / rows
    return cover


def shield_colour(pixel_y, size):
    y = VIEW[1] + (pixel_y + 0.5) * VIEW[2] / size
    t = min(max((y - GRADIENT_TOP) / (GRADIENT_BOTTOM - GRADIENT_TOP), 0.0), 1.0)
    return tuple(a + (b - a) * t for a, b in zip(CRIMSON_TOP, CRIMSON_BOTTOM))


def render(size):
    shield, star = shield_points(), star_points()
    layers = [  # painted in this order, each over the ones before
        (coverage([shield], size), lambda y: shield_colour(y, size)),
        (coverage([offset(shield, SHIELD_PEN / 2), offset(shield, -SHIELD_PEN / 2)], size), lambda y: GOLD),
        (coverage([star], size), lambda y: GOLD),
        (coverage([offset(star, STAR_PEN / 2), offset(star, -STAR_PEN / 2)], size), lambda y: DARK_GOLD),
    ]
    pixels = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]  # premultiplied RGBA
    for cover, colour in layers:
        for y in range(size):
            c = colour(y)
            for x in range(size):
                a = min(cover[y][x], 1.0)
                if a > 0:
                    r, g, b, alpha = pixels[y][x]
                    pixels[y][x] = (c[0] * a + r * (1 - a), c[1] * a + g * (1 - a), c[2] * a + b * (1 - a),
                                    a + alpha * (1 - a))
    return pixels


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(pixels):
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            if a <= 0:
                raw += b"\0\0\0\0"
            else:
                raw += bytes(round(min(v / a, 255)) for v in (r, g, b)) + bytes([round(a * 255)])
    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def svg():
    left, top, side = VIEW
    star = " ".join("%.3f,%.3f" % p for p in star_points())
    return f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="{left:g} {top:g} {side:g} {side:g}">
  <defs>
    <linearGradient id="crimson" gradientUnits="userSpaceOnUse" x1="0" y1="{GRADIENT_TOP:g}" x2="0" y2="{GRADIENT_BOTTOM:g}">
      <stop offset="0" stop-color="{hex_colour(CRIMSON_TOP)}"/>
      <stop offset="1" stop-color="{hex_colour(CRIMSON_BOTTOM)}"/>
    </linearGradient>
  </defs>
  <path d="{SHIELD_PATH}" fill="url(#crimson)" stroke="{hex_colour(GOLD)}" stroke-width="{SHIELD_PEN:g}" stroke-linejoin="miter"/>
  <polygon points="{star}" fill="{hex_colour(GOLD)}" stroke="{hex_colour(DARK_GOLD)}" stroke-width="{STAR_PEN:g}" stroke-linejoin="miter"/>
</svg>
"""


def main():
    folder = pathlib.Path(__file__).resolve().parent / "icons"
    (folder / "ustoyan.svg").write_text(svg(), encoding="utf-8")
    for size in SIZES:
        target = folder / f"{size}x{size}" / "ustoyan.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(png(render(size)))
        print(target.relative_to(folder.parent))


if __name__ == "__main__":
    main()
