#!/usr/bin/env python3
"""Writes the cross-promotion content shipped with the game (our own, procedural):

    content/crosspromotion/feed.txt            the feed a new install shows (no network needed)
    content/textures/crosspromotion/*.png      the promoted games' pictures, the splash pictures
                                               and buttons, the bubble's ring, shine and burst

    python3 tools/gen_crosspromotion.py          write them
    python3 tools/gen_crosspromotion.py --check  report what differs, write nothing (exit 1)

The promoted games are the maker's (fictional here). Only the Python standard library is used
and the output is deterministic.
"""

import math
import struct
import sys
import zlib

import genout

SS = 2  # samples per pixel along each axis

# The promoted games: splash id, package, colours. The feed lists them in this order; the
# splash's default order ("MS2;BR2") names the first two.
GAMES = [
    ("MS2", "com.vandrel.motosprint2", (0.95, 0.45, 0.10), (0.55, 0.12, 0.05), "wheel"),
    ("BR2", "com.vandrel.bridgerun2", (0.15, 0.55, 0.95), (0.05, 0.15, 0.45), "bridge"),
    ("KR3", "com.vandrel.kartrally3", (0.25, 0.80, 0.35), (0.05, 0.30, 0.12), "flag"),
]


def png_bytes(size, pixels):
    """pixels: rows top to bottom of (r, g, b, a) floats 0..1."""
    w, h = size
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes(max(0, min(255, round(v * 255))) for v in (r, g, b, a))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    return out + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def render(size, shade):
    """shade(x, y) -> (r, g, b, a) for x in -1..1 across and y up, scaled to the aspect."""
    w, h = size
    aspect = w / h
    rows = []
    for py in range(h):
        row = []
        for px in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = (((px + (sx + 0.5) / SS) / w) * 2 - 1) * aspect
                    y = 1 - ((py + (sy + 0.5) / SS) / h) * 2
                    r, g, b, a = shade(x, y)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            a = acc[3] / n
            rgb = [c / acc[3] for c in acc[:3]] if acc[3] > 0 else [1.0, 1.0, 1.0]
            row.append((rgb[0], rgb[1], rgb[2], a))
        rows.append(row)
    return png_bytes(size, rows)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smooth(edge, width, v):
    """1 below edge - width, 0 above edge, smooth in between."""
    return max(0.0, min(1.0, (edge - v) / width + 0.5))


def emblem(kind, x, y):
    """Coverage 0..1 of a white emblem in -1..1."""
    if kind == "wheel":
        cov = 0.0
        for cx in (-0.42, 0.42):
            d = math.hypot(x - cx, y + 0.15)
            cov = max(cov, smooth(0.32, 0.03, d) - smooth(0.2, 0.03, d))
        # the frame between the wheels
        if -0.42 < x < 0.42 and abs(y - (0.1 + 0.3 * (x + 0.42) / 0.84 * 0.0) - 0.05) < 0.06:
            cov = 1.0
        if abs(x - 0.05) < 0.06 and -0.15 < y < 0.35:
            cov = 1.0
        return cov
    if kind == "bridge":
        cov = 0.0
        if abs(y + 0.25) < 0.06 and abs(x) < 0.8:
            cov = 1.0
        arch = math.hypot(x, (y + 0.25) * 1.6)
        if y > -0.25 and abs(arch - 0.6) < 0.06:
            cov = 1.0
        for px in (-0.3, 0.0, 0.3):
            if abs(x - px) < 0.03 and -0.25 < y < -0.25 + math.sqrt(max(0.0, 0.36 - px * px)) / 1.6:
                cov = 1.0
        return cov
    # a chequered flag on a pole
    if abs(x + 0.45) < 0.04 and -0.6 < y < 0.55:
        return 1.0
    if -0.41 < x < 0.5 and 0.0 < y < 0.55:
        cx, cy = int((x + 0.41) / 0.1517), int(y / 0.1375)
        return 1.0 if (cx + cy) % 2 == 0 else 0.35
    return 0.0


def game_icon(game):
    _, _, light, dark, kind = game

    def shade(x, y):
        d = math.hypot(x, y)
        a = smooth(0.96, 0.03, d)
        base = mix(light, dark, (d + 0.3 * y) * 0.8 + 0.2)
        e = emblem(kind, x * 1.2, y * 1.2)
        c = mix(base, (1, 1, 1), e * 0.95)
        return (*c, a)

    return render((128, 128), shade)


def splash_picture(game):
    _, _, light, dark, kind = game

    def shade(x, y):
        sky = mix((0.55, 0.75, 0.95), light, (1 - y) * 0.35)
        c = sky
        ground = -0.35 + 0.08 * math.sin(x * 2.1)
        if y < ground:
            c = mix(dark, (0.1, 0.1, 0.12), 0.4)
            # a road running into the distance
            if abs(x) < (ground - y) * 1.4 + 0.05:
                c = (0.2, 0.2, 0.23)
                if abs(x) < 0.03 and int((y + 2) * 12) % 2 == 0:
                    c = (0.95, 0.9, 0.6)
        sun = math.hypot(x - 1.1, y - 0.55)
        c = mix(c, (1.0, 0.95, 0.7), smooth(0.2, 0.03, sun))
        e = emblem(kind, (x + 1.05) * 2.0, (y - 0.35) * 2.0)
        c = mix(c, (1, 1, 1), e * 0.9)
        # rounded corners
        cx, cy = max(abs(x) - 1.7, 0), max(abs(y) - 0.88, 0)
        a = smooth(0.1, 0.02, math.hypot(cx, cy))
        return (*c, a)

    return render((256, 144), shade)


def splash_button(game):
    _, _, light, dark, _ = game

    def shade(x, y):
        cx, cy = max(abs(x) - 2.6, 0), max(abs(y) - 0.6, 0)
        a = smooth(0.38, 0.03, math.hypot(cx, cy))
        c = mix(light, dark, 0.5 - y * 0.5)
        # a play triangle
        tx, ty = x - 0.0, y
        if tx > -0.35 and abs(ty) < (0.4 - (tx + 0.35) * 0.8) and tx < 0.35:
            c = (1, 1, 1)
        return (*c, a)

    return render((192, 64), shade)


def bubble_ring():
    def shade(x, y):
        d = math.hypot(x, y)
        rim = smooth(0.97, 0.03, d) * (0.15 + 0.85 * max(0.0, (d - 0.72) / 0.25) ** 2)
        tint = mix((0.75, 0.9, 1.0), (1.0, 0.85, 1.0), (math.atan2(y, x) / math.pi + 1) / 2)
        return (*tint, rim)

    return render((256, 256), shade)


def bubble_shine():
    def shade(x, y):
        d = math.hypot((x + 0.35) * 1.4, (y - 0.45) * 2.2)
        return (1, 1, 1, smooth(0.35, 0.2, d) * 0.85)

    return render((128, 128), shade)


def bubble_pop():
    def shade(x, y):
        d = math.hypot(x, y)
        ang = math.atan2(y, x)
        spikes = 0.55 + 0.35 * abs(math.cos(ang * 4))
        ring = smooth(spikes, 0.05, d) - smooth(spikes - 0.18, 0.05, d)
        dots = 0.0
        for i in range(8):
            a = i * math.pi / 4 + math.pi / 8
            dots = max(dots, smooth(0.08, 0.03, math.hypot(x - 0.85 * math.cos(a), y - 0.85 * math.sin(a))))
        return (0.85, 0.95, 1.0, max(ring, dots))

    return render((128, 128), shade)


def info_icon():
    def shade(x, y):
        d = math.hypot(x, y)
        disc = smooth(0.95, 0.04, d)
        glyph = 1.0 if (abs(x) < 0.12 and -0.55 < y < 0.15) or math.hypot(x, y - 0.42) < 0.14 else 0.0
        c = mix((0.15, 0.45, 0.85), (1, 1, 1), glyph)
        return (*c, disc)

    return render((64, 64), shade)


def outputs():
    files = {}
    tex = "textures/crosspromotion/"
    for g in GAMES:
        gid = g[0].lower()
        files[tex + gid + ".png"] = game_icon(g)
        files[tex + gid + "_splash.png"] = splash_picture(g)
        files[tex + gid + "_button.png"] = splash_button(g)
    files[tex + "bubble_ring.png"] = bubble_ring()
    files[tex + "bubble_shine.png"] = bubble_shine()
    files[tex + "bubble_pop.png"] = bubble_pop()
    files[tex + "info.png"] = info_icon()
    fields = [str(len(GAMES))]
    for gid, package, *_ in GAMES:
        fields += ["market://details?id=" + package, tex + gid.lower() + ".png"]
    files["crosspromotion/feed.txt"] = ("#".join(fields) + "\n").encode()
    return files


def main(argv):
    args = genout.arguments("Writes the shipped cross-promotion feed and pictures.", argv)
    out = genout.Output(args.check)
    for rel, data in outputs().items():
        out.put(rel, data)
    return out.finish("gen_crosspromotion")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
