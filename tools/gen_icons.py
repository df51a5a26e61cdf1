#!/usr/bin/env python3
"""Draws the desktop icon (a rider on a motorcycle on the highway, in the game's colours) into
packaging/icons/<size>/ for the hicolor theme.

    python3 tools/gen_icons.py            # writes the icons
    python3 tools/gen_icons.py --check    # reports the files that differ, writes nothing

Standard library only: shapes are tested per sample at four samples a pixel side, then averaged.
"""
import math
import os
import struct
import sys
import zlib

import genout

# The icon is drawn with the same shape tests as the game's own screen pictures.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures", "gui"))
sys.dont_write_bytecode = True  # no cache folder inside the shipped content
from generate import polygon  # noqa: E402

APP_ID = "com.skarnorid.Skarnorid"
SIZES = [48, 64, 128, 256]
SS = 4  # samples per pixel side

# The game's palette: sky and field of the day scene, asphalt, the first rider's red helmet.
SKY_TOP, SKY_LOW = (96, 150, 220), (168, 204, 240)
FIELD = (104, 186, 72)
ASPHALT, MARK = (58, 60, 66), (236, 236, 236)
TYRE, RIM = (24, 24, 26), (170, 172, 178)
BODY, BODY_DARK = (204, 28, 22), (120, 14, 12)
JACKET, HELMET, VISOR = (30, 30, 36), (192, 22, 16), (16, 16, 24)


def inside_round_rect(x, y, r):
    # The icon's rounded square on [0, 1].
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_capsule(x, y, a, b, r):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= r * r


WHEELS = [(0.29, 0.70), (0.71, 0.70)]
WHEEL_R, RIM_R, HUB_R = 0.13, 0.085, 0.03
BODY_POLY = [(0.27, 0.62), (0.40, 0.50), (0.62, 0.47), (0.76, 0.55), (0.72, 0.63), (0.52, 0.66)]
TANK_POLY = [(0.42, 0.50), (0.50, 0.43), (0.62, 0.44), (0.62, 0.49)]


def colour(x, y):
    """The icon at (x, y) in [0, 1]^2, y down; None outside the rounded square."""
    if not inside_round_rect(x, y, 0.18):
        return None
    # Rider (drawn first in the test order: nearest wins).
    hx, hy = 0.47, 0.24
    if (x - hx) ** 2 + (y - hy) ** 2 <= 0.07 ** 2:
        return VISOR if x > hx + 0.015 and abs(y - hy + 0.005) < 0.025 else HELMET
    if in_capsule(x, y, (0.43, 0.31), (0.38, 0.49), 0.055):
        return JACKET
    if in_capsule(x, y, (0.45, 0.33), (0.64, 0.43), 0.03):  # arm to the bars
        return JACKET
    if in_capsule(x, y, (0.39, 0.50), (0.49, 0.58), 0.04):  # thigh
        return JACKET
    # Motorcycle.
    if polygon(x, y, TANK_POLY):
        return BODY
    if in_capsule(x, y, (0.66, 0.42), (0.71, 0.70), 0.014):  # fork
        return RIM
    if polygon(x, y, BODY_POLY):
        return BODY_DARK if y > 0.60 else BODY
    for wx, wy in WHEELS:
        d2 = (x - wx) ** 2 + (y - wy) ** 2
        if d2 <= WHEEL_R ** 2:
            if d2 <= HUB_R ** 2:
                return RIM
            if d2 <= RIM_R ** 2:
                return (70, 72, 78) if d2 > (RIM_R - 0.012) ** 2 else TYRE
            return TYRE
    # The road seen from its side, with the lane line's dashes.
    if y >= 0.80:
        if abs(y - 0.90) < 0.015 and int(x * 8) % 2 == 0:
            return MARK
        return ASPHALT
    if y >= 0.62:
        return FIELD
    t = y / 0.62
    return tuple(int(SKY_TOP[i] + (SKY_LOW[i] - SKY_TOP[i]) * t) for i in range(3))


def render(size):
    n = size * SS
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SS):
                for sx in range(SS):
                    c = colour((px * SS + sx + 0.5) / n, (py * SS + sy + 0.5) / n)
                    if c is None:
                        continue
                    r += c[0]
                    g += c[1]
                    b += c[2]
                    a += 1
            k = SS * SS
            # Colour averaged over the covered samples, coverage as alpha.
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // k))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    args = genout.arguments("Draws the desktop icon.")
    out = genout.Output(args.check, root=os.path.join(genout.ROOT, "packaging", "icons"))
    for size in SIZES:
        out.put("%dx%d/apps/%s.png" % (size, size, APP_ID), png(size, render(size)))
    return out.finish("gen_icons")


if __name__ == "__main__":
    sys.exit(main())
