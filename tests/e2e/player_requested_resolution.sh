#!/usr/bin/env bash
# tavix-player asked for a rendering resolution below the screen's: the frames are drawn off-screen at that size and
# the engine's blit scales them over the whole screen, so the screenshot has the screen's size and the image of a
# run without the request.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$1" "$2")"
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --screen 200x120@2 --frames 12 --virtual-time --frame-clock 0.0333333 \
    --screenshot "$bundle/full.png"
expect_status "$status" 0 "tavix-player (screen resolution)"
expect_clean_log

run_bundle "$bundle" 60 --screen 200x120@2 --frames 12 --virtual-time --frame-clock 0.0333333 \
    --request-resolution 200x120 --screenshot "$bundle/scaled.png"
expect_status "$status" 0 "tavix-player (requested resolution)"
expect_clean_log
expect_line "Requesting Resolution: 200x120" "the host option's request"
expect_line "tavix-player: presented frame 13 written to \"$bundle/scaled.png\"" "the screenshot"

# A request the host cannot make is refused before anything runs.
run_bundle "$bundle" 10 --request-resolution 0x120
expect_status "$status" 2 "tavix-player (refused request)"
grep -qF 'bad --request-resolution value "0x120" (WxH in pixels, 1 to 8192 a side)' <<<"$output" ||
    fail "no refusal of a zero width"

python3 - "$bundle/full.png" "$bundle/scaled.png" <<'PY' || fail "the scaled screenshot differs from the full one"
import struct, sys, zlib

def load(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 6):
                sys.exit(f"{path}: bit depth {depth}, colour type {colour}")
        elif kind == b"IDAT":
            idat += body
    raw, stride, rows, previous, at = zlib.decompress(idat), width * 4, [], bytearray(width * 4), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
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
        rows.append(line)
        previous = line
    return width, height, rows

full = load(sys.argv[1])
scaled = load(sys.argv[2])
if full[:2] != (400, 240) or scaled[:2] != (400, 240):
    sys.exit(f"sizes {full[:2]} and {scaled[:2]}, expected the screen's 400x240")
for y in range(240):
    for i in range(400 * 4):
        if abs(full[2][y][i] - scaled[2][y][i]) > 2:
            sys.exit(f"pixel {i // 4},{y} channel {i % 4}: {full[2][y][i]} against {scaled[2][y][i]}")
PY
echo "PASS"
