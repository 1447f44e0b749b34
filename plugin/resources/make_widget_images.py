#!/usr/bin/env python3
# make_widget_images.py: draws widgets.png, the widget toolkit's 18 images of 20 x 20 pixels
# side by side (magenta 0xFF00FF is transparent): down, up, left and right arrows (each active
# then grey), check boxes (checked, unchecked, then grey), minus, plus, radio marks (off, on)
# and the hourglass (active, grey). Run it after changing a picture; the PNG is committed.
import struct
import sys
import zlib

W, H, N = 20, 20, 18
KEY = (255, 0, 255)
BLACK, GREY, WHITE, FRAME, DARK = (0, 0, 0), (160, 160, 160), (255, 255, 255), (61, 49, 80), (64, 64, 64)
px = [[KEY] * (W * N) for _ in range(H)]


def put(i, x, y, c):
    if 0 <= x < W and 0 <= y < H:
        px[y][i * W + x] = c


def rect(i, x0, y0, x1, y1, c):
    for y in range(y0, y1):
        for x in range(x0, x1):
            put(i, x, y, c)


def arrow(i, direction, c):
    # A solid triangle of 4 rows, 7 pixels at its base, centred.
    for k in range(4):
        for d in range(-(3 - k), 4 - k):
            if direction == "down":
                put(i, 10 + d, 8 + k, c)
            elif direction == "up":
                put(i, 10 + d, 11 - k, c)
            elif direction == "left":
                put(i, 8 + k, 10 + d, c)
            else:
                put(i, 11 - k, 10 + d, c)


def checkbox(i, checked, c):
    rect(i, 3, 3, 17, 17, WHITE)
    for k in range(3, 17):
        put(i, k, 3, c); put(i, k, 16, c); put(i, 3, k, c); put(i, 16, k, c)
    if checked:
        for k, (x, y) in enumerate([(6, 9), (7, 10), (8, 11), (9, 10), (10, 9), (11, 8), (12, 7), (13, 6)]):
            for dy in range(3):
                put(i, x, y + dy, c)


def radio(i, on):
    for y in range(H):
        for x in range(W):
            d = (x - 9.5) ** 2 + (y - 9.5) ** 2
            if d <= 36:
                put(i, x, y, WHITE)
            if 25 <= d <= 42:
                put(i, x, y, FRAME)
            if on and d <= 6.5:
                put(i, x, y, BLACK)


def hourglass(i, c):
    for k in range(6):
        for x in range(5 + k, 15 - k):
            put(i, x, 4 + k, c)
            put(i, x, 15 - k, c)
    rect(i, 5, 3, 15, 4, c)
    rect(i, 5, 16, 15, 17, c)


for j, d in enumerate(["down", "up", "left", "right"]):
    arrow(2 * j, d, BLACK)
    arrow(2 * j + 1, d, GREY)
checkbox(8, True, FRAME)
checkbox(9, False, FRAME)
checkbox(10, True, GREY)
checkbox(11, False, GREY)
rect(12, 5, 9, 15, 11, DARK)
rect(13, 5, 9, 15, 11, DARK)
rect(13, 9, 5, 11, 15, DARK)
radio(14, False)
radio(15, True)
hourglass(16, BLACK)
hourglass(17, GREY)

raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in px)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W * N, H, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
out = sys.argv[1] if len(sys.argv) > 1 else "widgets.png"
with open(out, "wb") as f:
    f.write(png)
