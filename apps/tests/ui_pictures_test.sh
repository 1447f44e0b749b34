#!/usr/bin/env bash
# ui_pictures_test.sh: the main job's user-interface step on a fresh folder, standard input
# closed, its pictures into a folder named with --png-dir: the job ends well, tells each picture's
# path, and every picture it told is in that folder, is a PNG and is not blank (more than one
# colour). Usage: ui_pictures_test.sh <main job> <work folder>
set -uo pipefail
job=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAILED: $*"; exit 1; }

out=$(cd "$work" && env VELLUMTIDE_HOME="$work/home" VELLUMTIDE_REGISTRY="$work/registry" "$job" --png-dir pictures 2>&1 <&-)
rc=$?
echo "$out"
[ "$rc" = 0 ] || fail "the main job ended with $rc"
grep -qF "scenario: dialog \"Project Information\" -> IDOK (ProjName = Harbour annex, ProjNum = HA-#, ProjType = Office fit-out)" <<<"$out" ||
  fail "the project dialog was not answered from the scenario"
grep -qF "UI: Project list: project 3 \"Harbour annex\" (HA-1, type \"Office fit-out\", system ARCH) is in the grid." <<<"$out" ||
  fail "the new project is not in the grid"
grep -qE "^UI: every step held; [0-9]+ pictures in $work/pictures, none blank\.$" <<<"$out" || fail "the step did not hold"
mapfile -t pictures < <(sed -n 's/^UI picture: //p' <<<"$out")
[ "${#pictures[@]}" -gt 0 ] || fail "no picture was told"
for p in "${pictures[@]}"; do
  case "$p" in "$work/pictures/"*.png) ;; *) fail "$p is not in the folder --png-dir named" ;; esac
done
python3 - "${pictures[@]}" <<'PY' || fail "a picture is missing or blank"
# Decodes each PNG (8-bit, not interlaced, as the job writes them) and checks it shows more
# than one colour.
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
PY
echo "ok: ${#pictures[@]} pictures"
