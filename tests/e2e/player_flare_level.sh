#!/usr/bin/env bash
# A level with a point light that draws a halo and has a lens flare, and a floor under a projector
# (tests/fixtures/flare_level: a camera at the origin looking along +z over a black clear, with a flare layer; the
# light up and left of the screen's centre; the flare's one element half way from the light to the centre, on a
# white atlas; a flat-coloured floor below, and an orthographic projector looking down on its right half with a
# 2x2 texture of four colours), built by tavix-data and played by tavix-player for ten frames of 0.1 s, enough for
# the flare to fade in fully. The halo's centre pixel shows the light's colour scaled by the halo strength and
# fades towards its rim, the element's centre pixel shows its own colour, and the point mirrored through the centre,
# where an element mirrored by mistake would land, stays black; each quadrant of the projector's square on the floor
# shows its texel, and the floor keeps its own colour outside the square.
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
description="$work/mainData.json"

width=160
height=120
# Lines "name x y r g b": a screen pixel and the colour the description gives it.
expected="$(python3 - "$description" "$width" "$height" <<'PY'
import json, math, sys
objects = {o.get("id"): o for o in json.load(open(sys.argv[1]))["objects"]}
w, h = int(sys.argv[2]), int(sys.argv[3])
camera = objects["cameraC"]["fields"]
settings = objects["render"]["fields"]
p = objects["lampT"]["fields"]["m_LocalPosition"]
light = objects["lampL"]["fields"]
element = objects["glint"]["fields"]["m_Elements"][0]
t = math.tan(math.radians(camera["field of view"]) / 2)
aspect = w / h
def pixel(x, y, z):
    # Camera at the origin with no rotation: camera space is (x, y, -z); z here is the depth in front.
    return int((x / (z * t * aspect) + 1) / 2 * w), int((1 - y / (z * t)) / 2 * h)
# The halo: radius halo strength x range, its centre vertex a third of the radius nearer; colour channels the
# light's times halo strength x intensity x alpha, rounded.
r = settings["m_HaloStrength"] * light["m_Range"]
assert p["z"] >= 2 * r, "the fixture halo must be far enough to keep its full colour"
scale = settings["m_HaloStrength"] * light["m_Intensity"] * light["m_Color"]["a"]
halo = [int(math.floor(min(1, light["m_Color"][c] * scale) * 255 + 0.5)) for c in "rgb"]
print("halo", *pixel(p["x"], p["y"], p["z"] - 0.333 * r), *halo)
# Three quarters of the radius out (left, at the rim's depth), the falloff leaves well under half of the centre.
print("halo-rim", *pixel(p["x"] - 0.75 * r, p["y"], p["z"]), *[v // 2 for v in halo])
# The element: centre (1 - position) x the source's camera-space x and y at the source's depth; fully faded in,
# its colour is its own times the flare strength (it does not take the light's), packed with +0.5.
k = 1 - element["m_Position"]
strength = settings["m_FlareStrength"]
glint = [int(min(1, element["m_Color"][c] * strength) * 255 + 0.5) for c in "rgb"]
print("element", *pixel(k * p["x"], k * p["y"], p["z"]), *glint)
print("mirrored", *pixel(-k * p["x"], -k * p["y"], p["z"]), 0, 0, 0)
print("corner", 2, 2, 0, 0, 0)
# The projector looks straight down with its up along +z: u runs with x, v with z, over a square of half height
# the orthographic size (half width that times the aspect) round its position; the floor lies at its own height.
proj = objects["projectorP"]["fields"]
centre = objects["projectorT"]["fields"]["m_LocalPosition"]
floor_y = objects["floorT"]["fields"]["m_LocalPosition"]["y"]
size = proj["m_OrthographicSize"]
half_width = size * proj["m_AspectRatio"]
texels = objects["quadrants"]["fields"]["image data"]["bytes"]
floor = objects["floorMaterial"]["fields"]["m_SavedProperties"]["m_Colors"][0]["second"]
for i in (0, 1):
    for j in (0, 1):
        k = (j * 2 + i) * 4
        x = centre["x"] + (i - 0.5) * half_width
        z = centre["z"] + (j - 0.5) * size
        print("texel%d%d" % (i, j), *pixel(x, floor_y, z), *texels[k:k + 3])
for name, x, z in (("floor-left", centre["x"] - half_width - 1.5, centre["z"]),
                   ("floor-beyond", centre["x"], centre["z"] + size + 1.5)):
    print(name, *pixel(x, floor_y, z), *[round(255 * floor[c]) for c in "rgb"])
PY
)" || fail "no expected values from the description"

bundle="$(level_bundle "$player" "$tool" "$description")" || fail "tavix-data could not build the level"
play_screenshot "$bundle" "$resources" "$width" "$height" 10 0.1

E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" "$expected" <<'PY' || fail "the halo, the flare or the projection is not where or what the description says"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
ok = True
for line in sys.argv[2].splitlines():
    name, x, y, *want = line.split()
    x, y, want = int(x), int(y), [int(v) for v in want]
    got = list(rows[y][x * 4:x * 4 + 3])
    if name == "halo-rim":
        # Some glow, but faded: above black, below half the centre's colour.
        good = 0 < got[0] < want[0]
    else:
        good = max(abs(g - v) for g, v in zip(got, want)) <= 3
    print("%s (%d, %d): %s, expected %s%s" % (name, x, y, got, want, "" if good else "  <-"))
    ok = ok and good
sys.exit(0 if ok else 1)
PY
echo "PASS"
