#!/usr/bin/env python3
"""Draws the app's images as PNG files: the white square every screen scales and tints, the
orange-tinted icons (white on transparent) and the coloured marks.

Usage: make_images.py OUT_DIR
Shapes are signed-distance functions in pixel units (negative inside); a pixel's coverage is
its distance to the edge clamped to one pixel, which gives smooth edges without supersampling.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

WHITE = (255, 255, 255)
GREEN = (46, 160, 67)
RED = (224, 58, 62)
ORANGE = (246, 130, 31)


def write_png(path, width, height, rgba_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\0" + bytes(row) for row in rgba_rows)
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 9))
           + chunk(b"IEND", b""))
    Path(path).write_bytes(png)


def render(path, size, shape, colour):
    """Fills SHAPE (an SDF over pixel centres, y down) with COLOUR on a transparent canvas."""
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            coverage = min(1.0, max(0.0, 0.5 - shape(x + 0.5, y + 0.5)))
            row += bytes((*colour, round(255 * coverage)))
        rows.append(row)
    write_png(path, size, size, rows)


# Shapes, each a function (x, y) -> signed distance.

def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def subtract(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


def intersect(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def box(x0, y0, x1, y1, radius=0.0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def sd(x, y):
        dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
        outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
        return outside + min(max(dx, dy), 0.0) - radius
    return sd


def segment(x0, y0, x1, y1, width):
    """A stroke with round caps."""
    vx, vy = x1 - x0, y1 - y0
    length2 = vx * vx + vy * vy

    def sd(x, y):
        t = max(0.0, min(1.0, ((x - x0) * vx + (y - y0) * vy) / length2))
        return math.hypot(x - x0 - t * vx, y - y0 - t * vy) - width / 2
    return sd


def polyline(points, width):
    return union(*(segment(*a, *b, width) for a, b in zip(points, points[1:])))


def convex(points, radius=0.0):
    """A convex polygon given clockwise on screen (y down), corners rounded by RADIUS."""
    edges = []
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        length = math.hypot(x1 - x0, y1 - y0)
        nx, ny = (y1 - y0) / length, -(x1 - x0) / length
        edges.append((nx, ny, nx * x0 + ny * y0))

    def sd(x, y):
        return max(nx * x + ny * y - c for nx, ny, c in edges) - radius
    return sd


def above(y_line):
    """Everything above a horizontal line (smaller y on screen)."""
    return lambda x, y: y - y_line


# The images.

def square_white(path):
    write_png(path, 100, 100, [bytearray(b"\xff" * 400) for _ in range(100)])


def headphones(s):
    """Practice: a headband over two ear cups."""
    band = intersect(ring(s / 2, s * 0.58, s * 0.36, s * 0.07), above(s * 0.6))
    cups = union(box(s * 0.08, s * 0.52, s * 0.28, s * 0.86, s * 0.06),
                 box(s * 0.72, s * 0.52, s * 0.92, s * 0.86, s * 0.06))
    return union(band, cups)


def clipboard(s):
    """Daily test: a clipboard with a ticked line and two text lines."""
    board = subtract(box(s * 0.18, s * 0.12, s * 0.82, s * 0.92, s * 0.06),
                     box(s * 0.25, s * 0.22, s * 0.75, s * 0.85, s * 0.03))
    clip = box(s * 0.36, s * 0.06, s * 0.64, s * 0.2, s * 0.04)
    tick = polyline([(s * 0.32, s * 0.4), (s * 0.4, s * 0.48), (s * 0.54, s * 0.32)], s * 0.05)
    lines = union(segment(s * 0.33, s * 0.62, s * 0.67, s * 0.62, s * 0.05),
                  segment(s * 0.33, s * 0.75, s * 0.58, s * 0.75, s * 0.05))
    return union(board, clip, tick, lines)


def bar_chart(s):
    """Records: three rising bars on a base line."""
    bars = union(box(s * 0.2, s * 0.55, s * 0.36, s * 0.82, s * 0.02),
                 box(s * 0.42, s * 0.38, s * 0.58, s * 0.82, s * 0.02),
                 box(s * 0.64, s * 0.18, s * 0.8, s * 0.82, s * 0.02))
    base = box(s * 0.1, s * 0.85, s * 0.9, s * 0.9, s * 0.02)
    return union(bars, base)


def player_ring(s):
    return ring(s / 2, s / 2, s * 0.4, s * 0.06)


def play_glyph(s, dx=0.0):
    return convex([(s * (0.4 + dx), s * 0.3), (s * (0.72 + dx), s * 0.5),
                   (s * (0.4 + dx), s * 0.7)], s * 0.02)


def audio_play(s):
    return union(player_ring(s), play_glyph(s, -0.02))


def audio_stop(s):
    return union(player_ring(s), box(s * 0.33, s * 0.33, s * 0.67, s * 0.67, s * 0.03))


def audio_pause(s):
    return union(player_ring(s), box(s * 0.33, s * 0.3, s * 0.45, s * 0.7, s * 0.02),
                 box(s * 0.55, s * 0.3, s * 0.67, s * 0.7, s * 0.02))


def audio_resume(s):
    """Resume: a bar before the play triangle, so that it reads apart from play."""
    return union(player_ring(s), box(s * 0.3, s * 0.3, s * 0.39, s * 0.7, s * 0.02),
                 play_glyph(s, 0.04))


def tick(s):
    return polyline([(s * 0.18, s * 0.52), (s * 0.4, s * 0.74), (s * 0.82, s * 0.26)], s * 0.16)


def cross(s):
    return union(segment(s * 0.22, s * 0.22, s * 0.78, s * 0.78, s * 0.16),
                 segment(s * 0.78, s * 0.22, s * 0.22, s * 0.78, s * 0.16))


def pointer(s):
    """A right-pointing triangle that stands just left of the current number."""
    return convex([(s * 0.15, s * 0.12), (s * 0.88, s * 0.5), (s * 0.15, s * 0.88)], s * 0.04)


# (file, canvas size in pixels, shape, colour). Tinted images are white; the marks keep colour.
IMAGES = [
    ("menu_lianxi_1.png", 160, headphones, WHITE),
    ("menu_ceshi.png", 160, clipboard, WHITE),
    ("menu_chengji.png", 160, bar_chart, WHITE),
    ("audio_play.png", 100, audio_play, WHITE),
    ("audio_stop.png", 100, audio_stop, WHITE),
    ("audio_pause.png", 100, audio_pause, WHITE),
    ("audio_resume.png", 100, audio_resume, WHITE),
    ("mark_right.png", 48, tick, GREEN),
    ("mark_wrong.png", 48, cross, RED),
    ("mark_position.png", 28, pointer, RED),
]


def main(argv):
    if len(argv) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = Path(argv[0])
    out.mkdir(parents=True, exist_ok=True)
    square_white(out / "p100.png")
    for name, size, shape, colour in IMAGES:
        render(out / name, size, shape(size), colour)
    print("make_images: %d image(s) -> %s" % (len(IMAGES) + 1, out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
