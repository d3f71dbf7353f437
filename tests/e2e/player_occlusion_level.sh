#!/usr/bin/env bash
# A level of two rooms (tests/fixtures/occlusion_level): a perspective camera in room A looks through the door
# into room B, where a red quad stands. tavix-data bakes the scene settings' occlusion data from the described
# cells, object and portal. With the door's portal closed the quad's pixels show the camera's blue background;
# with the door open in the description they show the quad. The pixels come from the quad's place in the
# description and the camera's projection.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The screen pixels (x y per line) inside the quad's projected rectangle, a margin of two pixels in, for a screen
# of 160 x 120: the camera's field of view, position and the quad's position and scale from the description.
quad_pixels() {
    python3 - "$1" <<'PY'
import json, math, sys
objects = {o.get("id"): o for o in json.load(open(sys.argv[1]))["objects"]}
cam = objects["camT"]["fields"]["m_LocalPosition"]
fov = objects["camC"]["fields"]["field of view"]
box = objects["boxT"]["fields"]
p, s = box["m_LocalPosition"], box["m_LocalScale"]
width, height = 160, 120
t = math.tan(math.radians(fov) / 2)
def screen(x, y, z):
    d = z - cam["z"]
    nx = (x - cam["x"]) / d / (t * width / height)
    ny = (y - cam["y"]) / d / t
    return (nx + 1) / 2 * width, (1 - ny) / 2 * height
x0, y0 = screen(p["x"] - s["x"] / 2, p["y"] + s["y"] / 2, p["z"])
x1, y1 = screen(p["x"] + s["x"] / 2, p["y"] - s["y"] / 2, p["z"])
for x in range(math.ceil(x0) + 2, math.floor(x1) - 1):
    for y in range(math.ceil(y0) + 2, math.floor(y1) - 1):
        print(x, y)
PY
}

# Plays the description; prints the colours (r g b) at the pixels listed in the file named.
played_colours() {
    local desc="$1" pixels="$2" bundle
    bundle="$(level_bundle "$player" "$tool" "$desc")" || fail "tavix-data could not build $desc"
    export HOME="$bundle/home"
    mkdir -p "$HOME"
    cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"
    run_bundle "$bundle" 240 --screen 160x120@1 --frames 3 --virtual-time --screenshot "$bundle/last.png" >&2
    expect_status "$status" 0 "tavix-player"
    expect_clean_log
    expect_graphics_api
    grep -q "(Filename: " <<<"$output" && fail "an error line"
    grep -q "deprecated Occlusion" <<<"$output" && fail "the baked data was refused"
    E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" "$pixels" <<'PY' || fail "no screenshot from $desc"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
for line in open(sys.argv[2]):
    x, y = (int(v) for v in line.split())
    print(*rows[y][x * 4:x * 4 + 3])
PY
    rm -rf "$bundle"
}

cp "$description" "$work/closed.json"
python3 - "$description" "$work/open.json" <<'PY' || fail "cannot open the door"
import json, sys
document = json.load(open(sys.argv[1]))
for o in document["objects"]:
    if o.get("id") == "doorP":
        o["fields"]["m_Open"] = True
json.dump(document, open(sys.argv[2], "w"))
PY
quad_pixels "$work/closed.json" >"$work/pixels"
[ -s "$work/pixels" ] || fail "the quad covers no pixel"
for run in "closed 0 0 255" "open 255 0 0"; do
    set -- $run
    want="$2 $3 $4"
    played_colours "$work/$1.json" "$work/pixels" >"$work/$1.colours"
    wrong="$(grep -vcxF -- "$want" "$work/$1.colours")"
    echo "door $1: $(wc -l <"$work/$1.colours") pixels of the quad, $wrong not $want"
    [ "$wrong" -eq 0 ] || fail "with the door $1 the quad's pixels are not all $want: $(sort "$work/$1.colours" | uniq -c | head -3)"
done
echo "PASS"
