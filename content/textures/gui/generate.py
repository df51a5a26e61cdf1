#!/usr/bin/env python3
"""Draws the in-run screen's pictures into this folder (our own, procedural).

    python3 content/textures/gui/generate.py

White shapes on transparency, so each sprite takes its colour from its tint; anti-aliased by
4x4 supersampling. Only the Python standard library is used and the output is deterministic.
"""

import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # samples per pixel along each axis


def write_png(name, size, pixels):
    """pixels: rows top to bottom of (r, g, b, a) floats 0..1."""
    w, h = size
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((round(r * 255), round(g * 255), round(b * 255), round(a * 255)))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(png)
    print(name)


def render(name, size, shade):
    """shade(x, y) -> (grey, alpha) for x, y in -1..1 (y up); averaged over the samples."""
    w, h = size
    rows = []
    for py in range(h):
        row = []
        for px in range(w):
            g_sum = a_sum = 0.0
            for sy in range(SS):
                for sx in range(SS):
                    x = ((px + (sx + 0.5) / SS) / w) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SS) / h) * 2
                    g, a = shade(x, y)
                    g_sum += g * a
                    a_sum += a
            n = SS * SS
            a = a_sum / n
            g = g_sum / a_sum if a_sum > 0 else 1.0
            row.append((g, g, g, a))
        rows.append(row)
    write_png(name, size, rows)


# Shapes: inside tests in the -1..1 square.
def circle(x, y, r, cx=0.0, cy=0.0):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def seg_dist(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def rounded_box(x, y, hw, hh, r):
    qx, qy = abs(x) - hw + r, abs(y) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r <= 0


def solid(test):
    return lambda x, y: (1.0, 1.0 if test(x, y) else 0.0)


def disc(x, y):
    # A button face: slightly darker rim, lighter centre.
    r = math.hypot(x, y)
    if r > 0.97:
        return 1.0, 0.0
    return (0.78 if r > 0.86 else 1.0 - 0.12 * r), 0.92


def arrow(x, y):
    # A right-pointing triangle; screens turn it for left, up and down.
    return polygon(x, y, [(-0.45, 0.6), (0.6, 0.0), (-0.45, -0.6)])


def bars(x, y):
    return abs(y) < 0.55 and (0.12 < abs(x) < 0.42)


def bolt(x, y):
    return polygon(x, y, [(0.15, 0.85), (-0.45, -0.05), (-0.02, -0.05), (-0.2, -0.85), (0.45, 0.12), (0.02, 0.12)])


def horn(x, y):
    body = polygon(x, y, [(-0.65, 0.2), (-0.35, 0.2), (0.1, 0.55), (0.1, -0.55), (-0.35, -0.2), (-0.65, -0.2)])
    r = math.hypot(x - 0.1, y)
    waves = x > 0.2 and abs(math.atan2(y, x - 0.1)) < 0.7 and (abs(r - 0.42) < 0.06 or abs(r - 0.66) < 0.06)
    return body or waves


def camera(x, y):
    body = rounded_box(x, y + 0.05, 0.7, 0.42, 0.12)
    lens = circle(x, y, 0.27, 0.0, -0.05)
    hump = polygon(x, y, [(-0.3, 0.37), (-0.18, 0.58), (0.18, 0.58), (0.3, 0.37)])
    return (body and not lens) or circle(x, y, 0.16, 0.0, -0.05) or hump


def snowflake(x, y):
    for k in range(3):
        a = k * math.pi / 3
        c, s = math.cos(a), math.sin(a)
        if seg_dist(x, y, -0.75 * c, -0.75 * s, 0.75 * c, 0.75 * s) < 0.07:
            return True
    return False


def droplet(x, y):
    return circle(x, y, 0.42, 0, -0.22) or polygon(x, y, [(0, 0.8), (-0.36, -0.02), (0.36, -0.02)])


def dune(x, y):
    sun = circle(x, y, 0.22, 0.35, 0.4)
    hill = y < -0.1 + 0.35 * math.cos(x * 1.6) - 0.3 and abs(x) < 0.9 and y > -0.7
    return sun or hill


def panel(x, y):
    return 1.0, (0.85 if rounded_box(x, y, 0.98, 0.98, 0.35) else 0.0)


def moto(x, y):
    wheels = (abs(math.hypot(x + 0.5, y + 0.35) - 0.28) < 0.08) or (abs(math.hypot(x - 0.5, y + 0.35) - 0.28) < 0.08)
    frame = polygon(x, y, [(-0.5, -0.3), (-0.15, 0.1), (0.35, 0.1), (0.55, -0.3), (0.4, -0.3), (0.25, -0.05), (-0.1, -0.05), (-0.35, -0.3)])
    rider = circle(x, y, 0.14, 0.05, 0.55) or polygon(x, y, [(-0.1, 0.1), (0.0, 0.45), (0.15, 0.45), (0.2, 0.1)])
    return wheels or frame or rider


def tap(x, y):
    # The hint on the camera button: a finger tip with rings.
    r = math.hypot(x, y + 0.1)
    return circle(x, y, 0.2, 0, -0.1) or abs(r - 0.45) < 0.05 or abs(r - 0.7) < 0.04


def make_glass():
    # Cracks spreading from a point, with a faint frost; the screen fades it out.
    rng = random.Random(7)
    cracks = []
    cx, cy = 0.25, 0.15
    for k in range(11):
        a = k * 2 * math.pi / 11 + rng.uniform(-0.2, 0.2)
        px, py = cx, cy
        for step in range(6):
            a += rng.uniform(-0.35, 0.35)
            ln = rng.uniform(0.12, 0.3)
            nx, ny = px + ln * math.cos(a), py + ln * math.sin(a)
            cracks.append((px, py, nx, ny, 0.012 + 0.01 * (6 - step) / 6))
            px, py = nx, ny
    rings = [0.12, 0.3, 0.55]

    def shade(x, y):
        for ax, ay, bx, by, w in cracks:
            if seg_dist(x, y, ax, ay, bx, by) < w:
                return 1.0, 0.95
        r = math.hypot(x - cx, y - cy)
        for rr in rings:
            if abs(r - rr) < 0.006 and math.sin(7 * math.atan2(y - cy, x - cx) + rr * 10) > 0.1:
                return 1.0, 0.8
        return 1.0, 0.06

    return shade


# The end, revive and shop screens.
def restart(x, y):
    # A circular arrow, open at the top right, its head pointing clockwise.
    r = math.hypot(x, y)
    a = math.atan2(y, x)
    ring = abs(r - 0.5) < 0.12 and not (0.15 < a < 1.35)
    head = polygon(x, y, [(0.18, 0.78), (0.62, 0.52), (0.22, 0.22)])
    return ring or head


def home(x, y):
    roof = polygon(x, y, [(-0.75, 0.05), (0.0, 0.72), (0.75, 0.05)])
    body = abs(x) < 0.5 and -0.65 < y < 0.1
    door = abs(x) < 0.14 and -0.65 < y < -0.2
    return roof or (body and not door)


def video(x, y):
    # A screen with a play sign cut out of it.
    screen = rounded_box(x, y, 0.78, 0.55, 0.14)
    play = polygon(x, y, [(-0.2, 0.3), (0.32, 0.0), (-0.2, -0.3)])
    return screen and not play


def coin(x, y):
    # A coin: full face, a ring cut into it and a bar in the middle.
    r = math.hypot(x, y)
    if r > 0.92:
        return 1.0, 0.0
    if abs(r - 0.7) < 0.06 or (abs(x) < 0.1 and abs(y) < 0.38):
        return 0.72, 1.0
    return 1.0, 1.0


def button(light=1.0):
    # A wide button face (4:1): a rounded bar with a lighter top half; `light` darkens the
    # pressed (0.8) and the disabled (0.4) looks.
    def shade(x, y):
        if not rounded_box(x, y, 0.98, 0.9, 0.22):
            return 1.0, 0.0
        rim = not rounded_box(x, y, 0.95, 0.78, 0.2)
        return light * (0.8 if rim else (1.0 if y > 0 else 0.9)), 0.95
    return shade


def noads(x, y):
    # "AD" crossed out: a ring with a bar across it.
    r = math.hypot(x, y)
    ring = abs(r - 0.7) < 0.1
    bar = seg_dist(x, y, -0.5, -0.5, 0.5, 0.5) < 0.1 and r < 0.7
    return ring or bar


def main():
    render("disc.png", (128, 128), disc)
    render("arrow.png", (96, 96), solid(arrow))
    render("pause.png", (96, 96), solid(bars))
    render("nitro.png", (96, 96), solid(bolt))
    render("horn.png", (96, 96), solid(horn))
    render("camera.png", (96, 96), solid(camera))
    render("snow.png", (64, 64), solid(snowflake))
    render("rain.png", (64, 64), solid(droplet))
    render("sand.png", (64, 64), solid(dune))
    render("panel.png", (128, 64), panel)
    render("moto.png", (64, 64), solid(moto))
    render("tap.png", (64, 64), solid(tap))
    render("glass.png", (256, 144), make_glass())
    render("restart.png", (96, 96), solid(restart))
    render("home.png", (96, 96), solid(home))
    render("video.png", (96, 96), solid(video))
    render("coin.png", (96, 96), coin)
    render("button.png", (256, 64), button())
    render("button_down.png", (256, 64), button(0.8))
    render("button_off.png", (256, 64), button(0.4))
    render("noads.png", (96, 96), solid(noads))


if __name__ == "__main__":
    main()
