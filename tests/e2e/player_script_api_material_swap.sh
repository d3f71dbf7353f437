#!/usr/bin/env bash
# A script component swaps a renderer's material colour inside tavix-player: tavix-data builds a level with an
# orthographic main camera over a blue background and two quads sharing one red material; the test script
# E2E.MaterialSwapProbe on the left quad takes its renderer's own copy of the material in its first Update and
# turns it green. Its log line gives the renderer's world bounds and the camera's viewport; the screenshot shows
# green at the pixel those put the left quad's centre on, red on the other quad, which kept the shared material.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

run_bundle "$bundle" 120 --screen 160x120@1 --frames 4 --virtual-time --frame-clock 0.02 \
    --screenshot "$bundle/last.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api
grep -qE "could not be loaded|^Shader error|is not set" <<<"$output" && fail "an error line"

line="$(grep -m1 "^Swap: " <<<"$output")" || fail "the probe logged nothing"
# The quad's unit square scaled by 2 around (-2.5, 0.5); the camera at the origin sees the whole 160 x 120 screen.
grep -qF "Swap: material Red (Instance) same copy True bounds centre (-2.5, 0.5, 0) extents (1, 1, 0) camera pixels (0, 0, 160, 120) orthographic True size 4 screen centre viewport (0.5, 0.5, 10) world (0, 0, 0) screen 160 x 120" \
    <<<"$line" || fail "unexpected probe line: $line"

E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" "$line" <<'PY' || fail "the screenshot does not show the swap"
import os, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
numbers = lambda name: [float(v) for v in re.search(name + r" \(([^)]*)\)", sys.argv[2]).group(1).split(", ")]
centre = numbers("bounds centre")
extents = numbers("extents")
px, py, pw, ph = numbers("camera pixels")
size = float(re.search(r" size ([0-9.]+)", sys.argv[2]).group(1))
eye = numbers("world")
# Orthographic: the viewport's height spans 2 * size world units, centred on the camera.
per_unit = ph / (2 * size)
def pixel(wx, wy):
    sx = px + pw / 2 + (wx - eye[0]) * per_unit
    sy = py + ph / 2 + (wy - eye[1]) * per_unit
    x, y = int(sx), height - 1 - int(sy)   # rows run top to bottom
    return tuple(rows[y][x * 4:x * 4 + 3])
green, red, blue = (0, 255, 0), (255, 0, 0), (0, 0, 255)
mirror = 2 * eye[0] - centre[0]
cases = [((centre[0], centre[1]), green),
         ((centre[0] - extents[0] * 0.8, centre[1] + extents[1] * 0.8), green),
         ((mirror, centre[1]), red),
         ((eye[0], centre[1]), blue),
         ((centre[0], centre[1] + extents[1] * 1.5), blue)]
bad = [(where, pixel(*where), want) for where, want in cases
       if max(abs(p - w) for p, w in zip(pixel(*where), want)) > 2]
if bad:
    print("wrong pixels:", bad)
    sys.exit(1)
PY
echo "PASS"
