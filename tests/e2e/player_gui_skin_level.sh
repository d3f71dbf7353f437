#!/usr/bin/env bash
# tavix-player on a level described by hand (tests/fixtures/gui_skin_level): a camera clearing to a solid colour and
# E2E.GUIButtonProbe, whose OnGUI draws a button at m_Rect in its stored style (solid normal and active backgrounds
# of the level) and one at m_SkinRect in the default skin's button style, both labelled, logging every click. From
# the description the test computes the rectangles in screen pixels (scale 1: GUI pixels are touch points), turns
# them into the touch script, and checks the last frame: while a finger rests on the first button it shows its
# active background through the clip shader (vertex colour x texel, the GUI colour white), the default-skin
# button the middle texel of its built-in image, and the clear colour lies everywhere else. A tap at the first
# button's centre logs exactly one click of it; a press inside released outside and a tap beside it log none.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
resources="$4"
skin_image="$5"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"

work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/source"
cp "$fixture/mainData.json" "$work/source/" || fail "cannot copy the description"

# The touch script from the first button's rectangle: a tap at its centre, a press inside released outside, a tap
# just right of it, and a press at its centre held to the end.
python3 - "$work/source/mainData.json" >"$work/taps.txt" <<'PY' || fail "no touch script"
import json, sys
objects = {o.get("id"): o for o in json.load(open(sys.argv[1]))["objects"]}
r = objects["panelProbe"]["fields"]["m_Rect"]
cx, cy = r["x"] + r["width"] / 2, r["y"] + r["height"] / 2
print("f3 began 0 %g %g" % (cx, cy))
print("f3 ended 0 %g %g" % (cx, cy))
print("f6 began 0 %g %g" % (r["x"] + 4, cy))
print("f7 moved 0 %g %g" % (r["x"] + r["width"] + 40, cy))
print("f8 ended 0 %g %g" % (r["x"] + r["width"] + 40, cy))
print("f10 began 0 %g %g" % (r["x"] + r["width"] + 4, cy))
print("f10 ended 0 %g %g" % (r["x"] + r["width"] + 4, cy))
print("f13 began 0 %g %g" % (cx, cy))
PY

bundle="$(level_bundle "$player" "$tool" "$work/source/mainData.json")" || exit 1
mv "$bundle" "$work/bundle" && bundle="$work/bundle"
cp "$resources" "$resources.resS" "$bundle/Data/" || fail "no built-in resource file at $resources"

run_bundle "$bundle" 60 --screen 160x120@1 --frames 20 --virtual-time --screenshot "$work/last.png" \
    --touch-script "$work/taps.txt"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api
clicks="$(grep "^GUIButton: " <<<"$output")"
[ "$clicks" == "GUIButton: styled click" ] || fail "the taps gave: $clicks"

E2E_DIR="$script_dir" python3 - "$work/source/mainData.json" "$work/last.png" "$skin_image" <<'PY' ||
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

objects = {o.get("id"): o for o in json.load(open(sys.argv[1]))["objects"]}
W, H = 160, 120
bg = objects["camC"]["fields"]["m_BackGroundColor"]
clear = tuple(round(255 * bg[c]) for c in "rgb")
probe = objects["panelProbe"]["fields"]

def box(r):
    return r["x"], r["y"], r["x"] + r["width"], r["y"] + r["height"]
# The clip shader: rgb = vertex colour x texel, the vertex colour the white GUI colour packed to 255.
def shade(texel):
    return tuple(round((255 / 255) * c) for c in texel)
def first_texel(texture):
    data = objects[texture]["fields"]["image data"]["bytes"]
    return tuple(data[0:3])

sw, sh, srows = load(sys.argv[3])
middle = tuple(srows[sh // 2][(sw // 2) * 4:(sw // 2) * 4 + 3])
styled, skinned = box(probe["m_Rect"]), box(probe["m_SkinRect"])

w, h, rows = load(sys.argv[2])
assert (w, h) == (W, H), (w, h)
def pixel(x, y):
    return tuple(rows[y][x * 4:x * 4 + 3])
def close(p, q):
    return max(abs(a - b) for a, b in zip(p, q)) <= 2
bad = []
def expect(x, y, colour, what):
    if not close(pixel(x, y), colour):
        bad.append((what, x, y, pixel(x, y), colour))

# The first button, a finger resting on it: its active background at its corners, away from the centred label.
active = shade(first_texel("activeImage"))
x0, y0, x1, y1 = styled
for x, y in ((x0 + 2, y0 + 2), (x1 - 3, y0 + 2), (x0 + 2, y1 - 3), (x1 - 3, y1 - 3), (x0 + 6, (y0 + y1) // 2)):
    expect(x, y, active, "styled active")
# The default-skin button: its image's middle texel inside the nine-slice borders, away from the label.
skin_middle = shade(middle)
x0, y0, x1, y1 = skinned
for x, y in ((x0 + 6, y0 + 6), (x1 - 7, y0 + 6), (x0 + 6, y1 - 7), (x1 - 7, y1 - 7)):
    expect(x, y, skin_middle, "skin middle")
# Everything outside both buttons is the clear colour.
def inside(x, y, b):
    return b[0] <= x < b[2] and b[1] <= y < b[3]
for y in range(H):
    for x in range(W):
        if not inside(x, y, styled) and not inside(x, y, skinned):
            expect(x, y, clear, "clear")
print("styled", styled, "active", active, "skin", skinned, "middle", skin_middle, "clear", clear)
if bad:
    print("wrong pixels (first 10 of %d):" % len(bad), bad[:10])
    sys.exit(1)
PY
    fail "the presented frame does not show the buttons where their numbers put them"
echo "PASS"
