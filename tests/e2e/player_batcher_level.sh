#!/usr/bin/env bash
# The static batcher in the player: tests/fixtures/batcher_level holds a collection that tavix-data builds from three
# images and one batcher object stored as version-2 data: its entries share the collection, the second is a child of
# the first with its own move and a (2, 1, 1) scale, the third has no sprite. Under the camera that maps one unit to
# one pixel every pixel of the screenshot is recomputed here: inside each entry's rectangle (its chained transform
# applied to the image's quad around its anchor) the image's texel, elsewhere the clear colour. The batch is one
# material run, so the frame draws it in one call. A tap on the child entry hits the merged collider through the
# probe's ray cast (the hit object carries no sprite); a tap between the entries hits nothing.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

frames=(--screen 160x120@1 --frames 6 --virtual-time --frame-clock 0.05)
run_bundle "$bundle" 120 "${frames[@]}" --frame-stats --screenshot "$bundle/still.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "Exception" <<<"$output" && fail "a script error while building the batch"
stats="$(grep "^frame-stats: frame 5 " <<<"$output")"
[ -n "$stats" ] || fail "no frame-stats line for the last frame"

# Points from the top-left on a scale-1 screen: pixels. The first tap lies between the entries.
cat >"$bundle/taps.txt" <<'TOUCHES'
f1 began 0 80 100
f2 ended 0 80 100
TOUCHES
python3 - "$fixture" <<'PY' >>"$bundle/taps.txt" || fail "no tap point"
import json, os, sys
fixture = sys.argv[1]
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"]}
entries = objects["batchS"]["fields"]["entries"]
parent, child = entries[0], entries[1]
# The child's origin on screen: its parent's move plus its own.
x = parent["localPosition"]["x"] + child["localPosition"]["x"]
y = parent["localPosition"]["y"] + child["localPosition"]["y"]
print(f"f3 began 0 {int(80 + x)} {int(60 - y)}")
print(f"f4 ended 0 {int(80 + x)} {int(60 - y)}")
PY
run_bundle "$bundle" 120 "${frames[@]}" --touch-script "$bundle/taps.txt"
expect_status "$status" 0 "tavix-player (taps)"
expect_clean_log
grep -q "^SpriteTap: nothing at (80, 20)$" <<<"$output" || fail "the tap between the entries hit something"
grep -q "^SpriteTap: no sprite at " <<<"$output" || fail "the tap on the child entry missed the merged collider"

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle" "$stats" <<'PY' || fail "the batch does not look as described"
import json, os, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, bundle, stats = sys.argv[1:4]
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"]}
camera = objects["camC"]["fields"]
width, height = 160, 120
assert camera["orthographic size"] * 2 == height
background = [round(camera["m_BackGroundColor"][c] * 255) for c in "rgb"]
form = objects["things"]["spriteCollection"]
batch = objects["batchS"]["fields"]
assert batch["version"] == 2 and batch["legacyCollection"] == "@things"

def image(path):
    w, h, rows = load(os.path.join(fixture, path))
    return w, h, [[tuple(rows[y][4 * x:4 * x + 4]) for x in range(w)] for y in range(h)]

# Every entry of version-2 data is a plain sprite of the shared collection; sprite index -1 draws nothing. The
# transforms carry no rotation here, so each chain is a sum of moves and a product of scales.
layers = []
for i, e in enumerate(batch["entries"]):
    if e["spriteIndex"] == -1:
        continue
    sprite = form["sprites"][e["spriteIndex"]]
    w, h, pixels = image(sprite["image"])
    ax, ay = sprite["anchor"]
    px, py, sx, sy = 0.0, 0.0, 1.0, 1.0
    chain, at = [], i
    while at != -1:
        chain.append(batch["entries"][at])
        at = batch["entries"][at]["parentIndex"]
    for link in reversed(chain):
        px += sx * link["localPosition"]["x"]
        py += sy * link["localPosition"]["y"]
        sx *= link["localScale"]["x"] * link["spriteScale"]["x"]
        sy *= link["localScale"]["y"] * link["spriteScale"]["y"]
    sx *= batch["batchScale"]["x"]
    sy *= batch["batchScale"]["y"]
    layers.append((px, py, sx, sy, w, h, ax, ay, pixels))
assert len(layers) == 2 and layers[1][2] == 2, layers

picture = [[list(background) for _ in range(width)] for _ in range(height)]
for px, py, sx, sy, w, h, ax, ay, pixels in layers:
    for screen_y in range(height):
        for screen_x in range(width):
            lx = (screen_x + 0.5 - width / 2 - px) / sx
            ly = (height / 2 - (screen_y + 0.5) - py) / sy
            tx, ty = int(lx + ax + 1000) - 1000, int(ay - ly + 1000) - 1000
            if 0 <= tx < w and 0 <= ty < h:
                texel = pixels[ty][tx]
                a = texel[3] / 255
                below = picture[screen_y][screen_x]
                picture[screen_y][screen_x] = [round(texel[c] * a + below[c] * (1 - a)) for c in range(3)]

w, h, rows = load(os.path.join(bundle, "still.png"))
assert (w, h) == (width, height), (w, h)
bad = []
for y in range(height):
    for x in range(width):
        got = list(rows[y][4 * x:4 * x + 3])
        if any(abs(g - e) > 2 for g, e in zip(got, picture[y][x])):
            bad.append((x, y, got, picture[y][x]))
assert not bad, f"{len(bad)} pixels differ, first {bad[:4]}"

# One material run: the batch is one draw call, of two quads.
m = re.match(r"frame-stats: frame 5 draw calls (\d+) batches \d+ triangles (\d+) vertices (\d+)", stats)
assert m, stats
assert (int(m.group(1)), int(m.group(2)), int(m.group(3))) == (1, 4, 8), stats
print("checked", width * height, "pixels and the frame's draws")
PY
echo "PASS"
