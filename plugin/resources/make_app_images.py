#!/usr/bin/env python3
# make_app_images.py: draws appimages.png, the data manager's sprite sheet (bitmap 517): the
# pictures of the application widgets at fixed rectangles of one 480 x 212 bitmap, in the
# order of CRGuiImgStore's sprite table (ui/CRGuiImgStore.cpp): option marks, check boxes,
# toolbar icons, expand marks, state marks, the legend panel, the button faces, the small
# arrow buttons and the four vertical tabs. Pixels outside every picture are white. Run it
# after changing a picture; the PNG is committed.
import struct
import sys
import zlib

W, H = 480, 212
WHITE, BLACK = (255, 255, 255), (0, 0, 0)
ORANGE, ORANGE2 = (255, 128, 0), (255, 170, 70)
RED, GREEN, GREY = (206, 25, 32), (40, 150, 60), (150, 150, 150)
BLUE, BAND = (40, 90, 200), (206, 25, 32)  # BAND is colour 29 of the store (0x2019CE)
LIGHT, DARKGREY = (230, 230, 230), (90, 90, 90)
px = [[WHITE] * W for _ in range(H)]

# A 5 x 7 font for the few texts the sheet carries (legend keys and vertical tabs).
FONT = {
    "A": "01110 10001 10001 11111 10001 10001 10001", "C": "01110 10001 10000 10000 10000 10001 01110",
    "I": "01110 00100 00100 00100 00100 00100 01110", "M": "10001 11011 10101 10101 10001 10001 10001",
    "Q": "01110 10001 10001 10001 10101 10010 01101", "R": "11110 10001 10001 11110 10100 10010 10001",
    "S": "01111 10000 10000 01110 00001 00001 11110", "V": "10001 10001 10001 10001 10001 01010 00100",
    "W": "10001 10001 10001 10101 10101 10101 01010",
    "a": "00000 00000 01110 00001 01111 10001 01111", "c": "00000 00000 01110 10000 10000 10001 01110",
    "d": "00001 00001 01101 10011 10001 10001 01111", "e": "00000 00000 01110 10001 11111 10000 01110",
    "g": "00000 01111 10001 10001 01111 00001 01110", "h": "10000 10000 10110 11001 10001 10001 10001",
    "i": "00100 00000 01100 00100 00100 00100 01110", "k": "10000 10000 10010 10100 11000 10100 10010",
    "l": "01100 00100 00100 00100 00100 00100 01110", "n": "00000 00000 10110 11001 10001 10001 10001",
    "o": "00000 00000 01110 10001 10001 10001 01110", "p": "00000 00000 11110 10001 11110 10000 10000",
    "q": "00000 00000 01101 10011 01111 00001 00001", "r": "00000 00000 10110 11001 10000 10000 10000",
    "s": "00000 00000 01110 10000 01110 00001 11110", "t": "01000 01000 11100 01000 01000 01001 00110",
    "u": "00000 00000 10001 10001 10001 10011 01101", " ": "00000 00000 00000 00000 00000 00000 00000",
}


def put(x, y, c):
    if 0 <= x < W and 0 <= y < H:
        px[y][x] = c


def rect(x0, y0, x1, y1, c):
    for y in range(y0, y1):
        for x in range(x0, x1):
            put(x, y, c)


def frame(x0, y0, x1, y1, c):
    for x in range(x0, x1):
        put(x, y0, c)
        put(x, y1 - 1, c)
    for y in range(y0, y1):
        put(x0, y, c)
        put(x1 - 1, y, c)


def line(x0, y0, x1, y1, c):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for k in range(n + 1):
        put(round(x0 + (x1 - x0) * k / n), round(y0 + (y1 - y0) * k / n), c)


def disc(cx, cy, r, c, ring=None):
    for y in range(int(cy - r - 1), int(cy + r + 2)):
        for x in range(int(cx - r - 1), int(cx + r + 2)):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if ring is None and d <= r:
                put(x, y, c)
            elif ring is not None and r - ring <= d <= r:
                put(x, y, c)


def text(x, y, s, c):
    for ch in s:
        rows = FONT[ch].split()
        for j, row in enumerate(rows):
            for i, bit in enumerate(row):
                if bit == "1":
                    put(x + i, y + j, c)
        x += 6


def vtext(x, y, s, c):
    # Reads from top to bottom: each glyph turned a quarter clockwise.
    for ch in s:
        rows = FONT[ch].split()
        for j, row in enumerate(rows):
            for i, bit in enumerate(row):
                if bit == "1":
                    put(x + 6 - j, y + i, c)
        y += 6


# 0-3: round option marks in orange, 12 x 12 (empty, empty lighter, dot, dot lighter).
for k, (shade, dot) in enumerate([(ORANGE, False), (ORANGE2, False), (ORANGE, True), (ORANGE2, True)]):
    x = 360 + 12 * k
    disc(x + 5.5, 19 + 5.5, 5.5, shade, ring=1.3)
    if dot:
        disc(x + 5.5, 19 + 5.5, 2.2, shade)

# 4-11: check boxes 13 x 13 (empty, lined, ticked, ticked and lined), grey then blue.
def checkbox(x, y, c, lined, ticked):
    rect(x, y, x + 13, y + 13, WHITE)
    frame(x, y, x + 13, y + 13, c)
    if lined:
        frame(x + 2, y + 2, x + 11, y + 11, LIGHT if c == GREY else (170, 190, 240))
    if ticked:
        for (a, b) in [(3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4)]:
            put(x + a, y + b, c)
            put(x + a, y + b + 1, c)


for row, (y, c) in enumerate([(38, GREY), (54, BLUE)]):
    for k, (lined, ticked) in enumerate([(False, False), (True, False), (False, True), (True, True)]):
        checkbox(312 + 24 * k, y, c, lined, ticked)

# 12-21: toolbar icons 16 x 13 (14 is 19 x 14) on the band colour.
def page(x, y, dx=0):
    rect(x + 3 + dx, y + 1, x + 12 + dx, y + 12, WHITE)
    frame(x + 3 + dx, y + 1, x + 12 + dx, y + 12, BLACK)
    for ly in (4, 6, 8):
        line(x + 5 + dx, y + ly, x + 10 + dx, y + ly, GREY)


for x0, x1, y1 in [(0, 16, 13), (24, 40, 13), (48, 67, 14), (72, 88, 13), (96, 112, 13), (360, 376, 13),
                   (384, 400, 13), (408, 424, 13), (432, 448, 13), (456, 472, 13)]:
    rect(x0, 0, x1, y1, BAND)
page(0, 0)
page(24, 0, -2)
page(24, 0, 2)
page(48, 0)
rect(59, 6, 66, 13, DARKGREY)  # the waste bin
rect(58, 5, 67, 6, DARKGREY)
for lx in (61, 63):
    line(lx, 7, lx, 12, LIGHT)
for ly in (2, 5, 8, 11):  # bulleted list
    rect(75, ly, 77, ly + 2, WHITE)
    line(79, ly, 85, ly, WHITE)
for ly in (2, 5, 8, 11):  # two-column list
    line(98, ly, 103, ly, WHITE)
    line(105, ly, 110, ly, WHITE)
rect(363, 5, 373, 10, LIGHT)  # printer
frame(363, 5, 373, 10, BLACK)
rect(365, 1, 371, 5, WHITE)
rect(365, 10, 371, 12, WHITE)
for (a, b, c2, d) in [(389, 2, 389, 10), (389, 2, 394, 2), (394, 2, 394, 11), (391, 4, 391, 11), (391, 11, 394, 11)]:
    line(a, b, c2, d, WHITE)  # paper clip
for ly in (2, 5, 8, 11):  # detail list
    rect(410, ly, 412, ly + 2, WHITE)
    line(414, ly, 422, ly, WHITE)
rect(434, 1, 446, 12, WHITE)  # window
rect(434, 1, 446, 4, BLUE)
frame(434, 1, 446, 12, BLACK)
for k in range(4):  # tick
    line(459 + k, 6 + k, 459 + k, 7 + k, WHITE)
for k in range(7):
    line(463 + k, 9 - k, 463 + k, 10 - k, WHITE)

# 22-27: boxes, documents, the information bar and the book on white.
frame(120, 0, 133, 13, DARKGREY)
frame(144, 0, 157, 13, DARKGREY)
for (a, b) in [(147, 6), (148, 7), (149, 8), (150, 7), (151, 6), (152, 5), (153, 4)]:
    put(a, b, GREY)
    put(a, b + 1, GREY)
for x0, lines in [(168, False), (192, True)]:
    rect(x0 + 1, 0, x0 + 10, 13, WHITE)
    frame(x0 + 1, 0, x0 + 10, 13, BLACK)
    line(x0 + 7, 0, x0 + 10, 3, BLACK)
    if lines:
        for ly in (4, 6, 8, 10):
            line(x0 + 3, ly, x0 + 7, ly, GREY)
rect(216, 0, 219, 13, BLUE)
for side in (0, 1):  # open book
    x = 240 + 8 * side
    rect(x + 1, 1, x + 9, 10, WHITE)
    frame(x + 1 - side, 1, x + 9 - side, 10, BLUE)
line(248, 1, 248, 10, BLUE)

# 28-31: arrow buttons (left-right 17 x 14, up-down 15 x 16), normal and highlighted.
for k, (x0, x1, y1, horiz) in enumerate([(264, 281, 14, True), (288, 305, 14, True), (312, 327, 16, False),
                                         (336, 351, 16, False)]):
    face = LIGHT if k % 2 == 0 else ORANGE2
    rect(x0, 0, x1, y1, face)
    frame(x0, 0, x1, y1, DARKGREY)
    cx, cy = (x0 + x1 - 1) // 2, (y1 - 1) // 2
    for d in range(4):
        if horiz:
            line(x0 + 2 + d, cy - d, x0 + 2 + d, cy + d, BLACK)
            line(x1 - 3 - d, cy - d, x1 - 3 - d, cy + d, BLACK)
        else:
            line(cx - d, 2 + d, cx + d, 2 + d, BLACK)
            line(cx - d, y1 - 3 - d, cx + d, y1 - 3 - d, BLACK)

# 32-33: a chain (23 x 7) and a broken chain with a red cross (23 x 11).
for k in range(3):
    frame(312 + 7 * k, 19, 312 + 7 * k + 9, 26, DARKGREY)
frame(337, 21, 346, 28, DARKGREY)
frame(349, 21, 358, 28, DARKGREY)
line(343, 19, 351, 29, RED)
line(351, 19, 343, 29, RED)

# 34-39: expand (plus) and collapse (minus) marks 9 x 9 in grey, orange and green.
for k, c in enumerate([GREY, ORANGE, GREEN, GREY, ORANGE, GREEN]):
    x = 9 * k
    frame(x, 20, x + 9, 29, c)
    line(x + 2, 24, x + 6, 24, c)
    if k < 3:
        line(x + 4, 22, x + 4, 26, c)

# 40-44: state marks 9 x 9: started, red dot, required, issue flag, issue flag (second form).
rect(54, 20, 63, 29, ORANGE)
rect(57, 23, 60, 26, WHITE)
disc(67.5 - 0.5 + 0.5, 24, 3.2, RED)
for (a, b, c2, d) in [(76, 21, 76, 27), (73, 24, 79, 24), (74, 22, 78, 26), (78, 22, 74, 26)]:
    line(a, b, c2, d, RED)  # asterisk
def flag(x, solid):
    line(x + 1, 20, x + 1, 28, BLACK)
    for y in range(21, 25):
        for xx in range(x + 2, x + 8):
            if solid or y in (21, 24) or xx in (x + 2, x + 7):
                put(xx, y, RED)


flag(81, True)
flag(90, False)

# 45: the legend panel 198 x 54: a plain band above three keys with their marks.
rect(0, 30, 198, 84, WHITE)
rect(0, 30, 198, 44, BAND)
rect(6, 35, 192, 39, (230, 90, 90))
frame(0, 30, 198, 84, GREY)
for k, (label, mark) in enumerate([("Required", 42), ("Started", 40), ("Issue", 43)]):
    x, y = 8 + 64 * k, 58
    if mark == 40:
        rect(x, y, x + 9, y + 9, ORANGE)
        rect(x + 3, y + 3, x + 6, y + 6, WHITE)
    elif mark == 42:
        for (a, b, c2, d) in [(4, 1, 4, 7), (1, 4, 7, 4), (2, 2, 6, 6), (6, 2, 2, 6)]:
            line(x + a, y + b, x + c2, y + d, RED)
    else:
        line(x + 1, y, x + 1, y + 8, BLACK)
        rect(x + 2, y + 1, x + 8, y + 5, RED)
    text(x + 12, y + 1, label, BLACK)

# 46, 47: button faces 200 x 40, pressed (darker above) and normal (darker below).
for y in range(40):
    top = int(170 + 60 * y / 39)   # pressed: dark at the top
    bottom = int(245 - 60 * y / 39)  # normal: dark at the bottom
    rect(0, 100 + y, 200, 101 + y, (top, top, top))
    rect(0, 150 + y, 200, 151 + y, (bottom, bottom, bottom))

# 48-51: small arrow buttons 14 x 14: left, left pressed, right, right pressed.
for k, x0 in enumerate([312, 336, 360, 384]):
    pressed = k % 2 == 1
    rect(x0, 70, x0 + 14, 84, (200, 200, 200) if pressed else LIGHT)
    frame(x0, 70, x0 + 14, 84, DARKGREY)
    for d in range(4):
        if k < 2:
            line(x0 + 5 + d, 77 - d, x0 + 5 + d, 77 + d, BLACK)
        else:
            line(x0 + 8 - d, 77 - d, x0 + 8 - d, 77 + d, BLACK)

# 52-55: vertical orange tabs 19 x 181 with their titles.
for k, title in enumerate(["QRV Catalogue Menu", "QRV Schedule Menu", "QRV Spec Menu", "QRV Worksheet Menu"]):
    x0 = 210 + 20 * k
    rect(x0, 30, x0 + 19, 211, ORANGE)
    frame(x0, 30, x0 + 19, 211, (200, 90, 0))
    vtext(x0 + 6, 38, title, WHITE)

raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in px)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
out = sys.argv[1] if len(sys.argv) > 1 else "appimages.png"
with open(out, "wb") as f:
    f.write(png)
