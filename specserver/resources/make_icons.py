#!/usr/bin/env python3
# make_icons.py: draws the association dialog's 32 x 32 button icons with nothing but the
# standard library: 109/110 the remove arrow (pointing right; 110 lit), 8003/8004 the add
# arrow (pointing left; 8004 lit), 8005 the preview page with a magnifier, 8006 the edit page
# with a pencil. Run from anywhere: python3 specserver/resources/make_icons.py
import os
import struct
import zlib

SIZE = 32
CLEAR = (0, 0, 0, 0)
OUTLINE = (40, 40, 40, 255)


def arrow(right, fill):
    def pixel(x, y):
        u = x if right else SIZE - 1 - x
        # Shaft from 4 to 17, head from 17 to 28.
        inside = (4 <= u < 17 and 11 <= y <= 20) or (17 <= u <= 28 and abs(y - 15.5) <= (28 - u) * 1.0)
        if not inside:
            return CLEAR
        edge_shaft = 4 <= u < 17 and (y in (11, 20) or u == 4) and not (u >= 16 and 11 < y < 20)
        edge_head = 17 <= u <= 28 and (abs(y - 15.5) > (28 - u) * 1.0 - 1.2 or u == 17 and not 11 < y < 20)
        return OUTLINE if edge_shaft or edge_head else fill + (255,)
    return pixel


def page(extra):
    def pixel(x, y):
        p = extra(x, y)
        if p:
            return p
        if 6 <= x <= 23 and 3 <= y <= 28:
            if x in (6, 23) or y in (3, 28):
                return OUTLINE
            if y % 4 == 0 and 9 <= x <= 20:
                return (120, 120, 160, 255)
            return (255, 255, 255, 255)
        return CLEAR
    return pixel


def magnifier(x, y):
    d2 = (x - 19) ** 2 + (y - 19) ** 2
    if 25 <= d2 <= 42:
        return (30, 60, 160, 255)
    if d2 < 25:
        return (190, 215, 255, 255)
    if 23 <= x <= 29 and abs((x - 23) - (y - 23)) <= 1 and 23 <= y <= 29:
        return (30, 60, 160, 255)
    return None


def pencil(x, y):
    # A pencil from the lower left to the upper right, four pixels thick.
    t = x + y
    s = x - y
    if 20 <= t <= 50 and abs(s - 2) <= 2 + 0 and t >= 20:
        if t <= 23:
            return (40, 40, 40, 255)
        if t <= 27:
            return (230, 200, 150, 255)
        if t >= 46:
            return (230, 120, 140, 255)
        return (240, 190, 30, 255)
    return None


ICONS = {
    109: arrow(True, (150, 150, 150)),
    110: arrow(True, (220, 60, 40)),
    8003: arrow(False, (150, 150, 150)),
    8004: arrow(False, (40, 160, 60)),
    8005: page(magnifier),
    8006: page(pencil),
}


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


here = os.path.dirname(os.path.abspath(__file__))
for number, pixel in ICONS.items():
    raw = b"".join(b"\x00" + bytes(v for x in range(SIZE) for v in pixel(x, y)) for y in range(SIZE))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(here, "icon%d.png" % number), "wb") as f:
        f.write(png)
