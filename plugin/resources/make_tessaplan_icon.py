#!/usr/bin/env python3
# make_tessaplan_icon.py: draws Tessaplan.png, the plug-in's 32 x 32 icon (icon 101 of the
# about box): an orange tile with rounded corners and a white "V" over a red band, with nothing
# but the standard library. Run from anywhere: python3 plugin/resources/make_tessaplan_icon.py
import os
import struct
import zlib

SIZE = 32
TILE, BAND, LETTER = (255, 128, 0), (206, 25, 32), (255, 255, 255)


def pixel(x, y):
    # Rounded corners: outside a radius-5 quarter circle at each corner is transparent.
    for cx, cy in ((5, 5), (26, 5), (5, 26), (26, 26)):
        if (x < 5 or x > 26) and (y < 5 or y > 26) and (x - cx) ** 2 + (y - cy) ** 2 > 30:
            if (x < 5) == (cx == 5) and (y < 5) == (cy == 5):
                return (0, 0, 0, 0)
    # The "V": two strokes three pixels wide from the top corners to the bottom middle.
    for k in range(20):
        lx, rx, yy = 8 + k * 7 // 19, 23 - k * 7 // 19, 6 + k
        if y == yy and (lx <= x < lx + 3 or rx - 2 <= x <= rx):
            return LETTER + (255,)
    if y >= 24:
        return BAND + (255,)
    return TILE + (255,)


raw = b"".join(b"\x00" + bytes(v for x in range(SIZE) for v in pixel(x, y)) for y in range(SIZE))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "Tessaplan.png"), "wb") as f:
    f.write(png)
