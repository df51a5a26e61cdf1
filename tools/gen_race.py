#!/usr/bin/env python3
"""Generates the race gate's chequered banner texture (content/textures/race/checker.png).

    python3 tools/gen_race.py            # writes it
    python3 tools/gen_race.py --check    # reports a difference, writes nothing

Standard library only; 16 x 2 squares, so the long thin banner across the road shows square
chequers when the picture is stretched over it.
"""

import os
import struct
import sys
import zlib

import genout

OUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "textures", "race",
                                    "checker.png"))
COLS, ROWS, CELL = 16, 2, 16


def png(width, height, rows):
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    args = genout.arguments("Generates the race banner texture.")
    w, h = COLS * CELL, ROWS * CELL
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            v = 240 if ((x // CELL) + (y // CELL)) % 2 == 0 else 18
            row += [v, v, v]
        rows.append(row)
    out = genout.Output(args.check)
    out.put(os.path.relpath(OUT, genout.CONTENT), png(w, h, rows))
    return out.finish("gen_race")


if __name__ == "__main__":
    sys.exit(main())
