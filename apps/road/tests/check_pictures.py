#!/usr/bin/env python3
# check_pictures.py: each PNG named on the command line is there, decodes (8-bit, not
# interlaced, as the road writes them) and shows more than one colour. Prints what is wrong
# with each bad one; exit code 1 when any is.
import struct, sys, zlib
bad = 0
for path in sys.argv[1:]:
    try:
        data = open(path, "rb").read()
    except OSError as e:
        print(f"{path}: {e.strerror}"); bad += 1; continue
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        print(f"{path}: not a PNG"); bad += 1; continue
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    bpp = {2: 3, 6: 4, 0: 1, 4: 2}.get(ctype)
    if depth != 8 or interlace or not bpp or w == 0 or h == 0:
        print(f"{path}: an unexpected PNG form"); bad += 1; continue
    raw, stride, prev, colours = zlib.decompress(idat), w * bpp, bytearray(w * bpp), set()
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b, c = prev[x], prev[x - bpp] if x >= bpp else 0
            if f == 1: line[x] = (line[x] + a) & 255
            elif f == 2: line[x] = (line[x] + b) & 255
            elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        colours.update(bytes(line[i:i + bpp]) for i in range(0, stride, bpp))
        if len(colours) > 1:
            break
    if len(colours) < 2:
        print(f"{path}: blank ({w} x {h}, one colour)"); bad += 1
sys.exit(1 if bad else 0)
