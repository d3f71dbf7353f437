#!/usr/bin/env bash
# A level with one Halo (tests/fixtures/halo_glow_level: a camera at the origin looking along +z over a black clear,
# a halo off the screen's centre), built by tavix-data and played by tavix-player. The pixel under the halo's raised
# centre must show the halo's packed colour (the falloff texture is opaque at its centre and the glow adds onto
# black); a pixel well outside the halo's radius stays black, and the mirrored side of the screen shows no glow.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

width=160
height=120
# Expected: "cx cy r g b ox oy" where (cx, cy) is the pixel of the halo's centre vertex and (ox, oy) the pixel
# mirrored through the screen's centre.
expected="$(python3 - "$description" "$width" "$height" <<'PY'
import json, math, sys
objects = {o.get("id"): o for o in json.load(open(sys.argv[1]))["objects"]}
w, h = int(sys.argv[2]), int(sys.argv[3])
camera = objects["cameraC"]["fields"]
p = objects["glowT"]["fields"]["m_LocalPosition"]
halo = objects["glowH"]["fields"]
rgba = halo["m_Color"]["rgba"]
r = halo["m_Size"]
# Camera at the origin with no rotation: camera space is (x, y, -z). The centre vertex is a third of r nearer.
x, y, z = p["x"], p["y"], -p["z"]
assert z <= -2 * r, "the fixture halo must be far enough to keep its full colour"
zc = z + 0.333 * r
t = math.tan(math.radians(camera["field of view"]) / 2)
aspect = w / h
ndc_x = x / (-zc * t * aspect)
ndc_y = y / (-zc * t)
cx = int((ndc_x + 1) / 2 * w)
cy = int((1 - ndc_y) / 2 * h)
print(cx, cy, rgba & 255, (rgba >> 8) & 255, (rgba >> 16) & 255, w - 1 - cx, h - 1 - cy)
PY
)" || fail "no expected values from the description"
set -- $expected
cx=$1 cy=$2 want="$3 $4 $5" ox=$6 oy=$7

bundle="$(level_bundle "$player" "$tool" "$description")" || fail "tavix-data could not build the level"
trap 'rm -rf "$bundle"' EXIT
play_screenshot "$bundle" "$resources" "$width" "$height"

pixels="$(E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" "$cx" "$cy" "$ox" "$oy" <<'PY'
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
def at(x, y):
    return " ".join(str(v) for v in rows[y][x * 4:x * 4 + 3])
cx, cy, ox, oy = (int(v) for v in sys.argv[2:6])
print(at(cx, cy) + "|" + at(ox, oy) + "|" + at(2, 2))
PY
)" || fail "no screenshot"
IFS='|' read -r centre mirrored corner <<<"$pixels"
echo "halo centre ($cx, $cy): $centre, expected $want; mirrored ($ox, $oy): $mirrored; corner: $corner"
python3 - "$centre" "$want" "$mirrored" "$corner" <<'PY' || fail "the halo is not where or what its description says"
import sys
got, want, mirrored, corner = ([int(v) for v in a.split()] for a in sys.argv[1:5])
ok = max(abs(g - w) for g, w in zip(got, want)) <= 3
ok = ok and max(mirrored) <= 3 and max(corner) <= 3
sys.exit(0 if ok else 1)
PY
echo "PASS"
