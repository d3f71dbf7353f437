#!/usr/bin/env bash
# Cameras that draw through the intermediate target end in their own viewport rect (tests/fixtures/prepass_level,
# built by tavix-data and played by tavix-player), each case on the pre-pass path and on the forward path:
#   half: a background camera (depth -1, culling nothing) clears the screen to its colour; the level's camera on the
#     rect (0.5, 0, 0.5, 1). Every pixel left of the rect keeps the background colour, the pixels inside show the
#     level (not only the background), and the pre-pass picture agrees with the forward one.
#   inset: the level's camera on the forward path over the whole screen, and a second camera (depth 1) at the same
#     place on the 30% rect (0.6, 0.1, 0.3, 0.3) with a clear colour of its own. Every pixel outside the rect is the
#     level camera's pixel as a run without the inset camera draws it, the rect's pixels show the inset camera's
#     picture (its clear colour among them), and the pre-pass inset agrees with the forward inset.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
here="$(dirname "$0")"
source "$here/lib.sh"

work="$(mktemp -d)" || fail "no temporary folder"
bundles=()
trap 'rm -rf "$work" "${bundles[@]}"' EXIT
# variant NAME EDIT: the description with the Python edit applied (objects by id; camera(name, depth, rect,
# path, colour, mask) adds a camera at the level camera's place) as $work/NAME.json.
variant() {
    python3 - "$description" "$work/$1.json" "$2" <<'PY' || fail "no $1 level"
import copy, json, sys
level = json.load(open(sys.argv[1]))
objects = {o.get("id"): o for o in level["objects"]}
def camera(name, depth, rect, path, colour, mask=None):
    transform = copy.deepcopy(objects["cameraT"])
    transform["id"] = name + "T"
    transform["fields"]["m_GameObject"] = "@" + name
    component = copy.deepcopy(objects["cameraC"])
    component["id"] = name + "C"
    fields = component["fields"]
    fields.update({"m_GameObject": "@" + name, "m_Depth": depth, "m_RenderingPath": path,
                   "m_BackGroundColor": {"r": colour[0], "g": colour[1], "b": colour[2], "a": 1},
                   "m_NormalizedViewPortRect": {"x": rect[0], "y": rect[1], "width": rect[2], "height": rect[3]}})
    if mask is not None:
        fields["m_CullingMask"] = {"m_Bits": mask}
    level["objects"] += [{"id": name, "class": "GameObject",
                          "fields": {"m_Name": name, "m_IsActive": True,
                                     "m_Component": [{"first": 4, "second": "@" + name + "T"},
                                                     {"first": 20, "second": "@" + name + "C"}]}},
                         transform, component]
exec(sys.argv[3], {"level": level, "objects": objects, "camera": camera})
json.dump(level, open(sys.argv[2], "w"))
PY
}
# play NAME: the level of $work/NAME.json played; its screenshot is $work/NAME.png.
play() {
    local bundle
    bundle="$(level_bundle "$player" "$tool" "$work/$1.json")" || exit 1
    bundles+=("$bundle")
    mkdir -p "$bundle/home"
    cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"
    HOME="$bundle/home" run_bundle "$bundle" 240 --screen 160x120@1 --frames 3 --virtual-time \
        --screenshot "$work/$1.png"
    expect_status "$status" 0 "tavix-player"
    expect_clean_log
    expect_graphics_api
    expect_no_error_from render shaders textures gfx
}
# check MODE PNG JSON [OTHER_PNG]: the rect rules of the header, from the description's rects; MODE "same": the two
# screenshots PNG and OTHER_PNG agree within 6 per channel (the pre-pass and the forward sums round apart).
check() {
    E2E_DIR="$here" python3 - "$@" <<'PY'
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
mode, png, description = sys.argv[1:4]
width, height, rows = load(png)
objects = {o.get("id"): o for o in json.load(open(description))["objects"]}
def pixel(rows, x, y): return tuple(rows[y][x * 4:x * 4 + 3])
def to8(c): return tuple(round(c[k] * 255) for k in ("r", "g", "b"))
def inside(rect, x, y):
    # Pixel centres in the rect; the screenshot's rows run from the top, the rect's y from the bottom.
    fx, fy = (x + 0.5) / width, (height - y - 0.5) / height
    return rect["x"] <= fx <= rect["x"] + rect["width"] and rect["y"] <= fy <= rect["y"] + rect["height"]
def near_edge(rect, x, y):
    return any(inside(rect, x + dx, y + dy) != inside(rect, x, y) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
def close(a, b, tolerance): return max(abs(p - q) for p, q in zip(a, b)) <= tolerance
bad, checked, drawn = [], 0, 0
if mode == "same":
    other = load(sys.argv[4])[2]
    worst = max((abs(rows[y][x] - other[y][x]), x // 4, y) for y in range(height) for x in range(width * 4) if x % 4 != 3)
    print("largest difference", worst)
    sys.exit(1 if worst[0] > 6 else 0)
if mode == "half":
    rect = objects["cameraC"]["fields"]["m_NormalizedViewPortRect"]
    background = to8(objects["backC"]["fields"]["m_BackGroundColor"])
    for y in range(height):
        for x in range(width):
            if near_edge(rect, x, y): continue
            got = pixel(rows, x, y)
            checked += 1
            if not inside(rect, x, y):
                if not close(got, background, 2): bad.append(((x, y), got, background))
            elif not close(got, background, 2):
                drawn += 1
else:
    rect = objects["insetC"]["fields"]["m_NormalizedViewPortRect"]
    clear = to8(objects["insetC"]["fields"]["m_BackGroundColor"])
    alone = load(sys.argv[4])[2]
    for y in range(height):
        for x in range(width):
            if near_edge(rect, x, y): continue
            got = pixel(rows, x, y)
            checked += 1
            if not inside(rect, x, y):
                if not close(got, pixel(alone, x, y), 2): bad.append(((x, y), got, pixel(alone, x, y)))
            elif close(got, clear, 2):
                drawn += 1
if drawn < 100:
    bad.append(("too few pixels of the camera inside its rect", drawn))
if bad:
    print(mode, "wrong pixels:", len(bad), bad[:8], "of", checked)
    sys.exit(1)
print(mode, "checked", checked, "pixels,", drawn, "drawn by the camera inside its rect")
PY
}
for path in 2 1; do
    variant "half$path" "
objects['cameraC']['fields']['m_RenderingPath'] = $path
objects['cameraC']['fields']['m_NormalizedViewPortRect'] = {'x': 0.5, 'y': 0, 'width': 0.5, 'height': 1}
camera('back', -1, (0, 0, 1, 1), 1, (0.9, 0.5, 0.1), 0)"
    play "half$path"
    check half "$work/half$path.png" "$work/half$path.json" ||
        fail "the half-width camera's picture is not in its rect alone (rendering path $path)"
done
check same "$work/half2.png" "$work/half2.json" "$work/half1.png" || fail "the half-width pre-pass camera draws other than the forward one"

variant alone "objects['cameraC']['fields']['m_RenderingPath'] = 1"
play alone
for path in 2 1; do
    variant "inset$path" "
objects['cameraC']['fields']['m_RenderingPath'] = 1
camera('inset', 1, (0.6, 0.1, 0.3, 0.3), $path, (0.2, 0.7, 0.4))"
    play "inset$path"
    check inset "$work/inset$path.png" "$work/inset$path.json" "$work/alone.png" ||
        fail "the inset camera's picture is not in its rect alone (rendering path $path)"
done
check same "$work/inset2.png" "$work/inset2.json" "$work/inset1.png" || fail "the inset pre-pass camera draws other than the forward one"
echo "PASS"
