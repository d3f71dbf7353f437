#!/usr/bin/env bash
# A level with an orthographic projector over a floor (tests/fixtures/projector_level: a camera looking straight
# down at a flat-coloured floor, a projector above it looking down with a 2x2 texture of four colours through the
# projector test shader), built by tavix-data and played by tavix-player. Inside the projector's square each
# quadrant of the floor shows its texel (so a mirrored or turned projection fails); outside it the floor keeps its
# own colour.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
shader="$5"
source "$(dirname "$0")/lib.sh"

bundle=""
work="$(stage_level_with_shader "$description" "$shader")" || fail "cannot stage the level"
trap 'rm -rf "$work" "$bundle"' EXIT

width=160
height=120
# Lines "name x y r g b": a screen pixel and the colour the description gives it.
python3 - "$work/mainData.json" "$width" "$height" >"$work/expected" <<'PY' || fail "no expected values"
import json, math, sys
objects = {o.get("id"): o for o in json.load(open(sys.argv[1]))["objects"]}
w, h = int(sys.argv[2]), int(sys.argv[3])
cam = objects["cameraC"]["fields"]
height = objects["cameraT"]["fields"]["m_LocalPosition"]["y"]
t = math.tan(math.radians(cam["field of view"]) / 2)
def pixel(x, z):
    # Looking straight down with +z up the screen and +x to the right.
    ndc_x = x / (height * t * w / h)
    ndc_y = z / (height * t)
    return int((ndc_x + 1) / 2 * w), int((1 - ndc_y) / 2 * h)
proj = objects["projectorP"]["fields"]
centre = objects["projectorT"]["fields"]["m_LocalPosition"]
size = proj["m_OrthographicSize"]
half_width = size * proj["m_AspectRatio"]
texels = objects["quadrants"]["fields"]["image data"]["bytes"]
def texel(i, j):
    k = (j * 2 + i) * 4
    return texels[k:k + 3]
floor = objects["floorMaterial"]["fields"]["m_SavedProperties"]["m_Colors"][0]["second"]
floor_rgb = [round(255 * floor[c]) for c in "rgb"]
# The projector looks down with its up along +z: u runs with x, v with z.
for i in (0, 1):
    for j in (0, 1):
        x = centre["x"] + (i - 0.5) * half_width
        z = centre["z"] + (j - 0.5) * size
        px, py = pixel(x, z)
        print("texel%d%d" % (i, j), px, py, *texel(i, j))
for name, x, z in (("outside-left", centre["x"] - half_width - 1.5, centre["z"]),
                   ("outside-below", centre["x"], centre["z"] - size - 1.5)):
    px, py = pixel(x, z)
    print(name, px, py, *floor_rgb)
PY

bundle="$(level_bundle "$player" "$tool" "$work/mainData.json")" || fail "tavix-data could not build the level"
play_screenshot "$bundle" "$resources" "$width" "$height"

E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" "$work/expected" <<'PY' || fail "the projection is not where or what the description says"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
ok = True
for line in open(sys.argv[2]):
    name, x, y, *want = line.split()
    x, y, want = int(x), int(y), [int(v) for v in want]
    got = list(rows[y][x * 4:x * 4 + 3])
    good = max(abs(g - w) for g, w in zip(got, want)) <= 3
    print("%s (%d, %d): %s, expected %s%s" % (name, x, y, got, want, "" if good else "  <-"))
    ok = ok and good
sys.exit(0 if ok else 1)
PY
echo "PASS"
