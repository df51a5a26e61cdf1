#!/usr/bin/env python3
"""Draws the showroom's surfaces into this folder (our own, procedural), each in its everyday
look and its Halloween look (the showroom's FlowSelector picks one by the remote property):

    python3 content/textures/showroom/generate.py

Colour pictures, opaque; only the Python standard library; deterministic.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "gui"))
import generate as gui  # noqa: E402  (the PNG writer and the shapes)


def picture(name, size, colour):
    """colour(u, v) -> (r, g, b) for u, v in 0..1 (v up)."""
    w, h = size
    rows = []
    for py in range(h):
        row = []
        for px in range(w):
            acc = [0.0, 0.0, 0.0]
            for sy in range(2):
                for sx in range(2):
                    c = colour((px + (sx + 0.5) / 2) / w, 1 - (py + (sy + 0.5) / 2) / h)
                    for i in range(3):
                        acc[i] += c[i] / 4
            row.append((acc[0], acc[1], acc[2], 1.0))
        rows.append(row)
    gui.HERE = HERE
    gui.write_png(name, size, rows)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def wall(night):
    base = (0.16, 0.17, 0.2) if not night else (0.12, 0.07, 0.14)
    seam = (0.09, 0.095, 0.11) if not night else (0.06, 0.03, 0.07)
    glow = (0.95, 0.55, 0.15) if night else (0.25, 0.6, 0.95)

    def c(u, v):
        # Big panels with dark seams and a lit strip along the top.
        if v > 0.9:
            return mix(base, glow, 0.8)
        if (u * 4) % 1 < 0.03 or (v * 3) % 1 < 0.03:
            return seam
        return mix(base, (0.3, 0.3, 0.34) if not night else (0.2, 0.1, 0.2), 0.25 * v)
    return c


def floor(night):
    a = (0.2, 0.21, 0.24) if not night else (0.14, 0.1, 0.1)
    b = (0.14, 0.15, 0.17) if not night else (0.22, 0.11, 0.04)

    def c(u, v):
        # A checker of polished tiles.
        return a if (int(u * 8) + int(v * 8)) % 2 == 0 else b
    return c


def banner(night):
    def c(u, v):
        # Racing stripes; for Halloween orange and purple with a row of pumpkins.
        if night:
            x, y = (u * 4) % 1 * 2 - 1, v * 2 - 1
            if math.hypot(x / 0.8, y / 0.55) < 0.7:
                return (0.95, 0.5, 0.08) if abs(x) > 0.08 else (0.6, 0.3, 0.05)
            return (0.3, 0.1, 0.35) if int(v * 6) % 2 else (0.2, 0.06, 0.25)
        stripe = int((u + v * 0.4) * 10) % 3
        return [(0.85, 0.2, 0.15), (0.95, 0.95, 0.95), (0.12, 0.14, 0.2)][stripe]
    return c


def poster(night):
    def c(u, v):
        # A poster of a rider on a road into the sunset (a full moon for Halloween).
        x, y = u * 2 - 1, v * 2 - 1
        sky = mix((0.95, 0.55, 0.2), (0.3, 0.2, 0.5), v) if not night else mix((0.1, 0.05, 0.15), (0.02, 0.02, 0.05), v)
        disc = (1, 0.85, 0.4) if not night else (0.95, 0.95, 0.85)
        if math.hypot(x, y - 0.3) < 0.35:
            return disc
        if y < -0.2:
            road = abs(x) < (-0.2 - y) * 0.9
            return (0.2, 0.2, 0.22) if road else ((0.25, 0.35, 0.15) if not night else (0.08, 0.06, 0.05))
        if gui.moto(x * 1.6, (y + 0.05) * 1.6):
            return (0.05, 0.05, 0.06)
        return sky
    return c


def main():
    for night in (False, True):
        tag = "_halloween" if night else ""
        picture("wall%s.png" % tag, (128, 96), wall(night))
        picture("floor%s.png" % tag, (128, 128), floor(night))
        picture("banner%s.png" % tag, (128, 32), banner(night))
        picture("poster%s.png" % tag, (96, 128), poster(night))


if __name__ == "__main__":
    main()
