#!/usr/bin/env bash
# A tile map in the player: tests/fixtures/tile_map_level holds a toolkit camera (one pixel a unit on 480x320@2), a
# collection of four opaque 32 x 32 sprites, a tile map definition of two layers (the first tinted, the second not)
# whose gold sprite stands for a prefab (a plain sprite far off screen), and a map described by tavix-data's
# tile-map form: rows of tile marks in blocks of 4 x 4 and an affine field of corner tints over the first layer.
# The map is built when it wakes. In the first presented frame every pixel of the map is recomputed here from the
# description: the upper layer's sprite where it has a tile, else the lower layer's sprite colour times the bilinear
# mix of the tile's corner bytes at that pixel, a prefab tile the prefab's sprite, the camera's clear colour where no
# layer has a tile; the draw calls are the blocks' material lists plus the prefab instances. A tap on an empty tile
# of the upper layer makes the probe write the probe's sprite there and rebuild: only that block's mesh changes,
# and the next frame shows the tile.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

# The tap: points from the top-left on a scale-2 screen, the centre of tile (5, 1) of the map at (200, 150) whose
# tiles are 32 units wide with their origin at (-16, -16): world (360, 182), screen pixel (360, 640 - 182).
cat >"$bundle/tap.txt" <<'TOUCHES'
f2 began 0 180 229
f3 ended 0 180 229
TOUCHES

run_bundle "$bundle" 120 --screen 480x320@2 --frames 2 --virtual-time --frame-clock 0.05 --frame-stats \
    --screenshot "$bundle/built.png"
expect_status "$status" 0 "tavix-player (the map at wake)"
expect_clean_log
grep -q "TileMap\|sp2d" <<<"$output" && fail "a tile map or toolkit error line"
grep "^frame-stats: " <<<"$output" >"$bundle/built.stats"
# On virtual time the build at wake gives the same frame again.
run_bundle "$bundle" 120 --screen 480x320@2 --frames 2 --virtual-time --frame-clock 0.05 \
    --screenshot "$bundle/again.png"
expect_status "$status" 0 "tavix-player (the map at wake, again)"
cmp -s "$bundle/built.png" "$bundle/again.png" || fail "a second run drew other bytes"

run_bundle "$bundle" 120 --screen 480x320@2 --frames 6 --virtual-time --frame-clock 0.05 --frame-stats \
    --touch-script "$bundle/tap.txt" --screenshot "$bundle/tapped.png"
expect_status "$status" 0 "tavix-player (a tap on the map)"
expect_clean_log
grep "^TileTap: " <<<"$output" >"$bundle/tap.log"

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle" <<'PY' || fail "the tile map is not drawn as its description says"
import json, math, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, bundle = sys.argv[1:3]
description = json.load(open(os.path.join(fixture, "mainData.json")))
objects = {o.get("id"): o for o in description["objects"]}
form = objects["map"]["tileMap"]
definition = objects["definition"]["fields"]
sprites = objects["tiles"]["spriteCollection"]["sprites"]
index_of = {s["name"]: i for i, s in enumerate(sprites)}
colour_of = []
for s in sprites:
    w, h, rows = load(os.path.join(fixture, s["image"]))
    assert s["anchor"] == 4 and (w, h) == (32, 32), s
    colour_of.append(list(rows[0][0:3]))
background = [round(objects["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb"]
size, origin = definition["tileSize"], definition["tileOrigin"]
map_at = objects["mapT"]["fields"]["m_LocalPosition"]
width, height, bw, bh = form["width"], form["height"], form["blockWidth"], form["blockHeight"]
layers_tint = [d["useTint"] for d in definition["layerDescriptions"]]
prefabs = definition["tilePrefabs"]
crate_sprite = objects["crateS"]["fields"]["spriteIndex"]
assert objects["camS"]["fields"]["nativeWidth"] == 960 and size["x"] == 32 and size["y"] == 32

def grid(layer):
    """{(x, y): sprite index}; the first row is the map's top row."""
    out = {}
    for r, row in enumerate(form["layers"][layer]):
        for x, mark in enumerate(row):
            if mark != form["empty"]:
                out[(x, height - 1 - r)] = index_of[form["tiles"][mark]]
    return out

def byte(v):
    return 0 if v <= 0 else 255 if v >= 1 else int(v * 255)

corners = {tuple(t["corner"]): [byte(t["color"][c]) / 255 for c in "rgba"] for t in form["tints"]}
def tint(tx, ty, fx, fy):
    c = lambda x, y: corners.get((x, y), [1, 1, 1, 1])
    lerp = lambda a, b, t: [p + (q - p) * t for p, q in zip(a, b)]
    return lerp(lerp(c(tx, ty), c(tx + 1, ty), fx), lerp(c(tx, ty + 1), c(tx + 1, ty + 1), fx), fy)

def expected_at(layers, px, py):
    """The colour of screen pixel (px, py) (from the top-left): world = pixel centre, one unit a pixel."""
    wx, wy = px + 0.5, 640 - (py + 0.5)
    u = (wx - map_at["x"] - origin["x"]) / size["x"]
    v = (wy - map_at["y"] - origin["y"]) / size["y"]
    tx, ty = math.floor(u), math.floor(v)
    for l in reversed(range(len(layers))):
        sprite = layers[l].get((tx, ty))
        if sprite is None:
            continue
        if prefabs[sprite] is not None:
            return colour_of[crate_sprite]
        if not layers_tint[l]:
            return colour_of[sprite]
        t = tint(tx, ty, u - tx, v - ty)
        return [colour_of[sprite][c] * t[c] for c in range(3)]
    return background

def check(shot, layers):
    w, h, rows = load(os.path.join(bundle, shot))
    assert (w, h) == (960, 640), (shot, w, h)
    x0, y0 = int(map_at["x"] + origin["x"]), int(640 - (map_at["y"] + origin["y"] + height * size["y"]))
    bad = 0
    for py in range(y0 - 2, y0 + height * 32 + 2):
        for px in range(x0 - 2, x0 + width * 32 + 2):
            got, want = rows[py][4 * px:4 * px + 3], expected_at(layers, px, py)
            if any(abs(g - e) > 2 for g, e in zip(got, want)):
                bad += 1
                if bad <= 5:
                    print(shot, "pixel", px, py, "got", list(got), "expected", [round(e, 1) for e in want])
    assert bad == 0, (shot, bad, "pixels differ")

def draw_calls(layers):
    """One call per non-empty block and material list (one material: any drawn tile), one per prefab instance."""
    calls = 0
    for layer in layers:
        blocks = {}
        for (x, y), sprite in layer.items():
            blocks.setdefault((x // bw, y // bh), []).append(sprite)
        for ids in blocks.values():
            drawn = [s for s in ids if prefabs[s] is None]
            calls += (1 if drawn else 0) + (len(ids) - len(drawn))
    return calls

layers = [grid(l) for l in range(len(form["layers"]))]
check("built.png", layers)
stats = open(os.path.join(bundle, "built.stats")).read().splitlines()
assert stats, "no frame statistics"
for line in stats:
    assert f"draw calls {draw_calls(layers)} batches 0 " in line, line

probe = objects["probe"]["fields"]
tap_x, tap_y = 180 * 2, 229 * 2
tile = (math.floor((tap_x - map_at["x"] - origin["x"]) / 32), math.floor((640 - tap_y - map_at["y"] - origin["y"]) / 32))
assert tile not in layers[probe["m_Layer"]], "the tap is meant for an empty tile"
log = open(os.path.join(bundle, "tap.log")).read().splitlines()
assert log == [f"TileTap: tile ({tile[0]}, {tile[1]})",
               f"TileTap: rebuilt {probe['m_Layer']}:{tile[0] // bw},{tile[1] // bh}"], log
layers[probe["m_Layer"]][tile] = probe["m_Sprite"]
check("tapped.png", layers)
print("checked", width * height, "tiles of", len(layers), "layers, the draw calls and the tap")
PY
echo "PASS"
