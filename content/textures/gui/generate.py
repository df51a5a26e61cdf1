#!/usr/bin/env python3
"""Draws the screens' pictures into this folder (our own, procedural): the in-run screen's
icons, the menus' buttons, cards, icons and backgrounds, the keys' focus ring.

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


def stop(x, y):
    # The brake's shape in the colour-blind-safe palette: an octagon, unlike the accelerator's
    # triangle, so the two pedals differ without their colours.
    k = 0.62
    pts = [(k * math.cos(math.pi / 8 + i * math.pi / 4) / math.cos(math.pi / 8),
            k * math.sin(math.pi / 8 + i * math.pi / 4) / math.cos(math.pi / 8)) for i in range(8)]
    return polygon(x, y, pts)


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


def ring_box(hw, hh, r, width):
    # The outline of a rounded box: the focus ring around a button.
    def test(x, y):
        return rounded_box(x, y, hw, hh, r) and not rounded_box(x, y, hw - width, hh - width, max(r - width, 0.01))
    return test


def button_face(x, y):
    # A wide button: a rounded box, lighter at the top, with a thin darker rim.
    if not rounded_box(x, y, 0.99, 0.96, 0.5):
        return 1.0, 0.0
    rim = not rounded_box(x, y, 0.93, 0.84, 0.44)
    return (0.72 if rim else 0.86 + 0.14 * (y + 1) / 2), 0.95


def card_face(x, y):
    # A mode card: rounded, a soft vertical gradient, a bright band along the top edge.
    if not rounded_box(x, y, 0.99, 0.99, 0.16):
        return 1.0, 0.0
    if y > 0.9:
        return 1.0, 0.95
    return 0.55 + 0.35 * (y + 1) / 2, 0.92


def gear(x, y):
    r = math.hypot(x, y)
    a = math.atan2(y, x)
    teeth = 0.78 if math.cos(8 * a) > 0.3 else 0.6
    return r < teeth and r > 0.26


def share(x, y):
    nodes = [(0.5, 0.55), (-0.5, 0.0), (0.5, -0.55)]
    if any(circle(x, y, 0.2, cx, cy) for cx, cy in nodes):
        return True
    return seg_dist(x, y, -0.5, 0.0, 0.5, 0.55) < 0.07 or seg_dist(x, y, -0.5, 0.0, 0.5, -0.55) < 0.07


def star(x, y):
    pts = []
    for k in range(10):
        a = math.pi / 2 + k * math.pi / 5
        r = 0.85 if k % 2 == 0 else 0.36
        pts.append((r * math.cos(a), r * math.sin(a) - 0.05))
    return polygon(x, y, pts)


def podium(x, y):
    return (abs(x) < 0.22 and -0.7 < y < 0.45) or (-0.72 < x < -0.28 and -0.7 < y < 0.05) or \
        (0.28 < x < 0.72 and -0.7 < y < -0.2) or circle(x, y, 0.13, 0, 0.68)


def trophy(x, y):
    cup = polygon(x, y, [(-0.5, 0.7), (0.5, 0.7), (0.38, 0.15), (0.12, -0.05), (-0.12, -0.05), (-0.38, 0.15)])
    handles = (abs(math.hypot(abs(x) - 0.5, y - 0.42) - 0.2) < 0.06 and abs(x) > 0.5)
    stem = abs(x) < 0.09 and -0.45 < y < 0.0
    base = abs(x) < 0.4 and -0.72 < y < -0.45
    return cup or handles or stem or base


def question(x, y):
    r = math.hypot(x, y - 0.3)
    hook = abs(r - 0.38) < 0.12 and (y > 0.15 or x > 0.15) and not (x < -0.1 and y < 0.3)
    stem = abs(x) < 0.11 and -0.3 < y < 0.05
    stem2 = seg_dist(x, y, 0.0, 0.02, 0.27, 0.06) < 0.11
    dot = circle(x, y, 0.13, 0, -0.6)
    return hook or stem or stem2 or dot


def no_ads(x, y):
    r = math.hypot(x, y)
    ring = abs(r - 0.78) < 0.1
    slash = seg_dist(x, y, -0.55, 0.55, 0.55, -0.55) < 0.09
    # "AD" in blocks inside the ring.
    a = polygon(x, y, [(-0.52, -0.3), (-0.36, 0.3), (-0.2, 0.3), (-0.04, -0.3), (-0.16, -0.3), (-0.28, 0.12), (-0.4, -0.3)])
    d = (0.06 < x < 0.16 and abs(y) < 0.3) or (abs(math.hypot(x - 0.16, y) - 0.24) < 0.08 and x > 0.16)
    return ring or slash or a or d


def coin(x, y):
    r = math.hypot(x, y)
    if r > 0.85:
        return 1.0, 0.0
    if r > 0.68:
        return 0.8, 1.0
    mark = abs(x) < 0.1 and abs(y) < 0.4
    return (0.8 if mark else 1.0), 1.0


def play(x, y):
    return polygon(x, y, [(-0.4, 0.62), (0.62, 0.0), (-0.4, -0.62)])


def speaker(x, y):
    body = polygon(x, y, [(-0.7, 0.22), (-0.42, 0.22), (-0.05, 0.58), (-0.05, -0.58), (-0.42, -0.22), (-0.7, -0.22)])
    r = math.hypot(x - 0.0, y)
    waves = x > 0.12 and abs(math.atan2(y, x)) < 0.8 and (abs(r - 0.38) < 0.06 or abs(r - 0.62) < 0.06)
    return body or waves


def note(x, y):
    heads = circle(x, y, 0.2, -0.35, -0.5) or circle(x, y, 0.2, 0.45, -0.35)
    stems = (-0.2 < x < -0.1 and -0.5 < y < 0.55) or (0.6 < x < 0.7 and -0.35 < y < 0.7)
    beam = polygon(x, y, [(-0.2, 0.55), (0.7, 0.7), (0.7, 0.5), (-0.2, 0.35)])
    return heads or stems or beam


def tilt_phone(x, y):
    c, s = math.cos(0.35), math.sin(0.35)
    u, v = c * x + s * y, -s * x + c * y
    body = rounded_box(u, v, 0.32, 0.62, 0.1) and not rounded_box(u, v - 0.04, 0.24, 0.46, 0.02)
    arrows = seg_dist(x, y, -0.85, -0.6, -0.55, -0.75) < 0.06 or seg_dist(x, y, 0.85, -0.6, 0.55, -0.75) < 0.06
    return body or arrows


def pad_buttons(x, y):
    return circle(x, y, 0.2, -0.5, -0.35) or circle(x, y, 0.2, -0.05, -0.35) or \
        polygon(x, y, [(0.3, -0.15), (0.75, -0.35), (0.3, -0.55)]) or rounded_box(x, y - 0.35, 0.4, 0.16, 0.08)


def touch_areas(x, y):
    left = rounded_box(x + 0.45, y, 0.38, 0.7, 0.1) and not rounded_box(x + 0.45, y, 0.3, 0.62, 0.06)
    right = rounded_box(x - 0.45, y, 0.38, 0.7, 0.1) and not rounded_box(x - 0.45, y, 0.3, 0.62, 0.06)
    finger = circle(x, y, 0.16, 0.45, -0.1)
    return left or right or finger


def cross(x, y):
    return seg_dist(x, y, -0.55, -0.55, 0.55, 0.55) < 0.13 or seg_dist(x, y, -0.55, 0.55, 0.55, -0.55) < 0.13


def check(x, y):
    return seg_dist(x, y, -0.6, 0.0, -0.15, -0.45) < 0.13 or seg_dist(x, y, -0.15, -0.45, 0.65, 0.5) < 0.13


def back_arrow(x, y):
    head = polygon(x, y, [(-0.75, 0.0), (-0.2, 0.5), (-0.2, -0.5)])
    shaft = -0.3 < x < 0.7 and abs(y) < 0.15
    return head or shaft


def shield(x, y):
    outline = polygon(x, y, [(0, 0.8), (0.62, 0.55), (0.55, -0.1), (0, -0.8), (-0.55, -0.1), (-0.62, 0.55)])
    inner = polygon(x, y, [(0, 0.62), (0.46, 0.44), (0.41, -0.06), (0, -0.6), (-0.41, -0.06), (-0.46, 0.44)])
    return (outline and not inner) or check(x * 1.8, y * 1.8 + 0.1)


def keypad(x, y):
    # The controls screen's button: a game pad.
    body = rounded_box(x, y + 0.05, 0.75, 0.42, 0.3)
    dpad = (abs(x + 0.38) < 0.06 and abs(y - 0.05) < 0.2) or (abs(y - 0.05) < 0.06 and abs(x + 0.38) < 0.2)
    buttons = circle(x, y, 0.08, 0.32, 0.15) or circle(x, y, 0.08, 0.48, -0.02)
    return body and not (dpad or buttons)


def lock(x, y):
    body = rounded_box(x, y + 0.25, 0.5, 0.38, 0.08)
    shackle = abs(math.hypot(x, y - 0.2) - 0.32) < 0.08 and y > 0.2
    hole = circle(x, y, 0.09, 0, -0.25)
    return (body and not hole) or shackle


def flag(x, y):
    pole = -0.62 < x < -0.5 and -0.8 < y < 0.8
    cloth = -0.5 < x < 0.7 and 0.05 < y < 0.75 and ((int((x + 0.5) / 0.3) + int((y - 0.05) / 0.35)) % 2 == 0)
    edge = -0.5 < x < 0.7 and 0.05 < y < 0.75 and (abs(y - 0.05) < 0.04 or abs(y - 0.75) < 0.04 or abs(x - 0.7) < 0.04)
    return pole or cloth or edge


def road_oneway(x, y):
    # Two arrows the same way on a road.
    road = abs(x) < 0.75 and not (abs(x) < 0.03 and math.sin(y * 12) > 0)
    arrows = polygon(x, y, [(-0.38, 0.4), (-0.2, 0.1), (-0.56, 0.1)]) or polygon(x, y, [(0.38, 0.4), (0.2, 0.1), (0.56, 0.1)])
    tails = (abs(x + 0.38) < 0.05 or abs(x - 0.38) < 0.05) and -0.4 < y < 0.1
    return (1.0, 1.0) if arrows or tails else ((0.35, 1.0) if road else (1.0, 0.0))


def road_twoway(x, y):
    road = abs(x) < 0.75 and not (abs(x) < 0.03 and math.sin(y * 12) > 0)
    up = polygon(x, y, [(-0.38, 0.4), (-0.2, 0.1), (-0.56, 0.1)]) or (abs(x + 0.38) < 0.05 and -0.4 < y < 0.1)
    down = polygon(x, y, [(0.38, -0.4), (0.2, -0.1), (0.56, -0.1)]) or (abs(x - 0.38) < 0.05 and -0.1 < y < 0.4)
    return (1.0, 1.0) if up or down else ((0.35, 1.0) if road else (1.0, 0.0))


def eye(x, y):
    # The colour-blind-safe palette's switch: an eye, its pupil split in two halves.
    lids = abs(y) < 0.5 * (1 - (x / 0.8) ** 2) if abs(x) < 0.8 else False
    outline = lids and not (abs(y) < 0.5 * (1 - (x / 0.8) ** 2) - 0.09)
    iris = circle(x, y, 0.27)
    pupil_cut = abs(x) < 0.03
    return (outline or iris) and not pupil_cut


def ghost(x, y):
    # The best run's ghost switch: a sheet with a wavy hem and two eyes.
    head = circle(x, y, 0.5, 0, 0.15)
    body = abs(x) < 0.5 and -0.6 + 0.1 * math.cos(x * 12) < y < 0.15
    eyes = circle(x, y, 0.1, -0.18, 0.2) or circle(x, y, 0.1, 0.18, 0.2)
    return (head or body) and not eyes


def struck(shape):
    # The "off" picture of a switch: the shape with a slash through it, cut clear around it.
    def test(x, y):
        d = seg_dist(x, y, -0.7, 0.7, 0.7, -0.7)
        return d < 0.08 or (shape(x, y) and d > 0.16)
    return test


def sun(x, y):
    r = math.hypot(x, y)
    a = math.atan2(y, x)
    return r < 0.38 or (0.5 < r < 0.82 and math.cos(8 * a) > 0.55)


def moon(x, y):
    return circle(x, y, 0.62) and not circle(x, y, 0.55, 0.32, 0.22) or circle(x, y, 0.06, 0.55, -0.45) or \
        circle(x, y, 0.05, 0.7, 0.5)


def make_background():
    # The menus' backdrop: night blue, brighter towards a low horizon, with speed streaks.
    rng = random.Random(11)
    streaks = [(rng.uniform(-1.2, 1.2), rng.uniform(-0.9, 0.9), rng.uniform(0.15, 0.6), rng.uniform(0.004, 0.012))
               for _ in range(46)]

    def shade(x, y):
        base = 0.18 + 0.22 * math.exp(-((y + 0.35) ** 2) / 0.12)
        for sx, sy, ln, w in streaks:
            # Streaks lean along a slant, as seen from a fast motorcycle.
            u = x - sx - (y - sy) * 0.35
            if abs(y - sy) < w and -ln < u < 0:
                base = max(base, 0.45 + 0.4 * (1 + u / ln))
        return base, 1.0

    return shade


def bar_body(x, y):
    return 1.0, (1.0 if rounded_box(x, y, 0.995, 0.9, 0.8) else 0.0)


def glow(x, y):
    r = math.hypot(x * 0.6, y)
    return 1.0, max(0.0, 1.0 - r) ** 2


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


def main():
    render("disc.png", (128, 128), disc)
    render("arrow.png", (96, 96), solid(arrow))
    render("pause.png", (96, 96), solid(bars))
    render("stop.png", (96, 96), solid(stop))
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
    # The menus.
    render("focus.png", (128, 64), solid(ring_box(0.98, 0.94, 0.45, 0.12)))
    render("button.png", (256, 64), button_face)
    render("card.png", (128, 160), card_face)
    render("gear.png", (96, 96), solid(gear))
    render("share.png", (96, 96), solid(share))
    render("star.png", (96, 96), solid(star))
    render("podium.png", (96, 96), solid(podium))
    render("trophy.png", (96, 96), solid(trophy))
    render("question.png", (96, 96), solid(question))
    render("noads.png", (96, 96), solid(no_ads))
    render("coin.png", (96, 96), coin)
    render("play.png", (96, 96), solid(play))
    render("speaker.png", (96, 96), solid(speaker))
    render("note.png", (96, 96), solid(note))
    render("tilt.png", (96, 96), solid(tilt_phone))
    render("padbuttons.png", (96, 96), solid(pad_buttons))
    render("touchareas.png", (96, 96), solid(touch_areas))
    render("cross.png", (96, 96), solid(cross))
    render("check.png", (96, 96), solid(check))
    render("back.png", (96, 96), solid(back_arrow))
    render("shield.png", (96, 96), solid(shield))
    render("gamepad.png", (96, 96), solid(keypad))
    render("lock.png", (96, 96), solid(lock))
    render("flag.png", (96, 96), solid(flag))
    render("oneway.png", (96, 96), road_oneway)
    render("twoway.png", (96, 96), road_twoway)
    render("speaker_off.png", (96, 96), solid(struck(speaker)))
    render("note_off.png", (96, 96), solid(struck(note)))
    render("eye.png", (96, 96), solid(eye))
    render("ghost.png", (96, 96), solid(ghost))
    render("ghost_off.png", (96, 96), solid(struck(ghost)))
    render("eye_off.png", (96, 96), solid(struck(eye)))
    render("sun.png", (96, 96), solid(sun))
    render("moon.png", (96, 96), solid(moon))
    render("background.png", (320, 180), make_background())
    render("bar.png", (256, 32), bar_body)
    render("glow.png", (128, 64), glow)


if __name__ == "__main__":
    main()
