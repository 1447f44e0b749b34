#!/usr/bin/env python3
# make_plansmith_icon.py: draws Plansmith.png, the tray program's 16 x 16 icon (a blue disc
# with a white "P"; the disc's edge smoothed by 4 x 4 supersampling), with nothing but the standard library.
# Run from anywhere: python3 tray/resources/make_plansmith_icon.py
import os
import struct
import zlib

SIZE = 16
SUB = 4
DISC = (32, 88, 200)
RIM = (16, 48, 128)
LETTER = (255, 255, 255)


def in_disc(x, y, r):
    return (x - 8) ** 2 + (y - 8) ** 2 <= r * r


def in_letter(x, y):
    # Pixel-exact strokes two pixels wide: the stem, the bowl's top and middle bars and its
    # right side (whose corners stay open, which reads as rounded at this size).
    def box(left, top, right, bottom):
        return left <= x < right and top <= y < bottom

    return box(5, 3, 7, 13) or box(7, 3, 10, 5) or box(7, 7, 10, 9) or box(10, 4, 12, 8) and not (
        box(11, 4, 12, 5) or box(11, 7, 12, 8))


def pixel(px, py):
    acc = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SUB):
        for sx in range(SUB):
            x = px + (sx + 0.5) / SUB
            y = py + (sy + 0.5) / SUB
            if not in_disc(x, y, 7.75):
                continue
            colour = LETTER if in_letter(x, y) else (DISC if in_disc(x, y, 6.75) else RIM)
            for i in range(3):
                acc[i] += colour[i]
            acc[3] += 1
    n = SUB * SUB
    if acc[3] == 0:
        return (0, 0, 0, 0)
    return tuple(round(acc[i] / acc[3]) for i in range(3)) + (round(255 * acc[3] / n),)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    raw = b"".join(b"\0" + bytes(v for x in range(SIZE) for v in pixel(x, y)) for y in range(SIZE))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Plansmith.png")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
