#!/usr/bin/env python3
"""Compares two folders of pictures taken by bench/shots: for each picture the mean colour
difference, the share of pixels that differ visibly, and a side-by-side PNG (before | after |
difference x4) to look at.

    bench/compare_shots.py BEFORE_DIR AFTER_DIR OUT_DIR [--crop X,Y,W,H]

With --crop, the side-by-side pictures show only that rectangle (pixels from the top left),
three times larger, to look at details.
"""
import os
import struct
import sys
import zlib


def read_png(path):
    """8-bit RGB or RGBA PNG -> (width, height, rows of RGB bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError(path + ": only 8-bit RGB or RGBA")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if channels == 4:
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[0::4], line[1::4], line[2::4]
            rows.append(rgb)
        else:
            rows.append(bytes(line))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def compare(a_path, b_path, out_path, crop=None):
    wa, ha, ra = read_png(a_path)
    wb, hb, rb = read_png(b_path)
    if (wa, ha) != (wb, hb):
        return None
    total, visible, rows = 0, 0, []
    for y in range(ha):
        a, b = ra[y], rb[y]
        diff = bytearray(wa * 3)
        for x in range(0, wa * 3, 3):
            d = abs(a[x] - b[x]) + abs(a[x + 1] - b[x + 1]) + abs(a[x + 2] - b[x + 2])
            total += d
            if d > 24:
                visible += 1
            v = min(255, d * 4)
            diff[x] = diff[x + 1] = diff[x + 2] = v
        rows.append(a + b + diff)
    n = wa * ha
    if crop:
        x0, y0, w, h = crop
        zoomed = []
        for y in range(y0, min(y0 + h, ha)):
            line = bytearray()
            for part in range(3):
                for x in range(x0, min(x0 + w, wa)):
                    i = part * wa * 3 + x * 3
                    line += bytes(rows[y][i:i + 3]) * 3
            zoomed += [line] * 3
        write_png(out_path, len(zoomed[0]) // 3, len(zoomed), zoomed)
    else:
        write_png(out_path, wa * 3, ha, rows)
    return total / (3 * n), 100.0 * visible / n


def main():
    args = sys.argv[1:]
    crop = None
    if "--crop" in args:
        i = args.index("--crop")
        crop = [int(v) for v in args[i + 1].split(",")]
        del args[i:i + 2]
    if len(args) != 3:
        sys.exit(__doc__)
    before, after, out = args
    os.makedirs(out, exist_ok=True)
    print(f"{'picture':16} {'mean diff':>10} {'visibly different':>18}")
    for name in sorted(os.listdir(before)):
        if not name.endswith(".png") or not os.path.exists(os.path.join(after, name)):
            continue
        r = compare(os.path.join(before, name), os.path.join(after, name), os.path.join(out, name), crop)
        if r is None:
            print(f"{name:16} sizes differ")
        else:
            print(f"{name:16} {r[0]:10.2f} {r[1]:17.2f}%")


if __name__ == "__main__":
    main()
