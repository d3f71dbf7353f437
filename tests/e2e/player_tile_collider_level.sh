#!/usr/bin/env bash
# Tile map colliders in the player: tests/fixtures/tile_collider_level is the tile map level's map (8 x 6 tiles of
# 32 units in blocks of 4 x 4 at (200, 150), tile origin (-16, -16)) whose first layer makes colliders from box
# sprites (32 x 32, depth 32, centred on their tiles), under gravity -400 with a fixed step of 0.02 s. The body
# Falling, a 24-unit box with a rigid body and a plain sprite scaled to 24 x 24, falls from above column 1. At frame
# 100 the probe logs the body's height and a ray cast down at x = m_RayX; taps log the map's answers for the tapped
# point, and a tap on an empty tile of the first layer sets a tile there, rebuilds and drops the body Second over it.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

# Points from the top-left on a scale-2 screen; world = (2 px, 640 - 2 py) with one unit a pixel.
cat >"$bundle/taps.txt" <<'TOUCHES'
f2 began 0 135 185
f3 ended 0 135 185
f4 began 0 170 160
f5 ended 0 170 160
TOUCHES

run_bundle "$bundle" 120 --screen 480x320@2 --frames 101 --virtual-time --frame-clock 0.02 \
    --screenshot "$bundle/rest.png"
expect_status "$status" 0 "tavix-player (the body falling onto the map)"
expect_clean_log
grep -q "TileMap\|sp2d" <<<"$output" && fail "a tile map or toolkit error line"
grep -E "^Tile(Body|Ray): " <<<"$output" >"$bundle/rest.log"
# On virtual time the fall gives the same frame and the same heights again.
run_bundle "$bundle" 120 --screen 480x320@2 --frames 101 --virtual-time --frame-clock 0.02 \
    --screenshot "$bundle/again.png"
expect_status "$status" 0 "tavix-player (the fall, again)"
cmp -s "$bundle/rest.png" "$bundle/again.png" || fail "a second run drew other bytes"
[ "$(grep -E "^Tile(Body|Ray): " <<<"$output")" = "$(cat "$bundle/rest.log")" ] || fail "a second run logged other heights"

run_bundle "$bundle" 120 --screen 480x320@2 --frames 101 --virtual-time --frame-clock 0.02 \
    --touch-script "$bundle/taps.txt"
expect_status "$status" 0 "tavix-player (taps on the map)"
expect_clean_log
grep -E "^Tile(Body|Ray|Query|Collider): " <<<"$output" >"$bundle/taps.log"

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle" <<'PY' || fail "the colliders or the queries differ from the description"
import json, math, os, struct, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, bundle = sys.argv[1:3]
description = json.load(open(os.path.join(fixture, "mainData.json")))
objects = {o.get("id"): o for o in description["objects"]}
form = objects["map"]["tileMap"]
definition = objects["definition"]["fields"]
sprites = objects["tiles"]["spriteCollection"]["sprites"]
index_of = {s["name"]: i for i, s in enumerate(sprites)}
size, origin = definition["tileSize"], definition["tileOrigin"]
map_at = objects["mapT"]["fields"]["m_LocalPosition"]
width, height, bw, bh = form["width"], form["height"], form["blockWidth"], form["blockHeight"]
probe = objects["probe"]["fields"]
f = lambda word: struct.unpack("<f", struct.pack("<i", int(word)))[0]

def grid(layer):
    out = {}
    for r, row in enumerate(form["layers"][layer]):
        for x, mark in enumerate(row):
            if mark != form["empty"]:
                out[(x, height - 1 - r)] = index_of[form["tiles"][mark]]
    return out
layers = [grid(l) for l in range(len(form["layers"]))]

def collides(sprite):
    c = sprites[sprite].get("collider")
    return isinstance(c, dict) and c["kind"] == "box" and definition["tilePrefabs"][sprite] is None

def box_top(column, layer0):
    """The top face of the highest colliding tile of the first layer in a column, in world units."""
    rows = [(y, s) for (x, y), s in layer0.items() if x == column and collides(s)]
    y, sprite = max(rows)
    # A box sprite (one unit a pixel, anchored at its centre) is centred on its tile's position (32 x, 32 y).
    half = load(os.path.join(fixture, sprites[sprite]["image"]))[1] / 2
    return map_at["y"] + size["y"] * y + half

def column_of(x):
    return math.floor((x - map_at["x"] - origin["x"]) / size["x"])

def body(ident):
    return objects[ident + "T"]["fields"]["m_LocalPosition"], objects[ident + "C"]["fields"]["m_Size"]

# The resting body: its centre half its box above the top of its column.
at, box = body("body")
rest = box_top(column_of(at["x"]), layers[0]) + box["y"] / 2
lines = open(os.path.join(bundle, "rest.log")).read().splitlines()
words = [l.split() for l in lines]
heights = {w[1]: f(w[2]) for w in words if w[0] == "TileBody:"}
assert set(heights) == {"Falling"}, lines
assert abs(heights["Falling"] - rest) <= 0.01, (heights, rest)
ray = [w for w in words if w[0] == "TileRay:"]
assert len(ray) == 1 and ray[0][1] == "hit", lines
ray_top = box_top(column_of(probe["m_RayX"]), layers[0])
assert abs(f(ray[0][2]) - ray_top) <= 1e-4, (f(ray[0][2]), ray_top)

# The screenshot: the body's sprite (the gold one, scaled) stands on the tile top there: its lowest gold row.
w, h, rows = load(os.path.join(bundle, "rest.png"))
gold = load(os.path.join(fixture, sprites[objects["bodyS"]["fields"]["spriteIndex"]]["image"]))[2][0][0:3]
half = 32 * objects["bodyS"]["fields"]["spriteScale"]["x"] / 2
x0, x1 = int(at["x"] - half), int(at["x"] + half)
found = [py for py in range(h) for px in range(x0, x1) if all(abs(a - b) <= 2 for a, b in zip(rows[py][4 * px:4 * px + 3], gold))]
assert found, "no pixel of the body's sprite"
bottom_world = 640 - (max(found) + 1)
sprite_half = 32 * objects["bodyS"]["fields"]["spriteScale"]["y"] / 2
assert abs(bottom_world - (rest - sprite_half)) <= 1, (bottom_world, rest - sprite_half)

# The taps: each logs the tile, the id of each layer, the tint and the tile's world position.
corners = {tuple(t["corner"]): t["color"] for t in form["tints"]}
def byte(v):
    return 0 if v <= 0 else 255 if v >= 1 else int(v * 255)
def tint_at(wx, wy):
    lx, ly = wx - map_at["x"] - origin["x"], wy - map_at["y"] - origin["y"]
    cx, cy = int(lx / size["x"]), int(ly / size["y"])
    tx, ty = lx / size["x"] - cx, ly / size["y"] - cy
    c = lambda x, y: [byte(corners[(x, y)][k]) / 255 if (x, y) in corners else 1.0 for k in "rgba"]
    lerp = lambda a, b, t: [p + (q - p) * t for p, q in zip(a, b)]
    return lerp(lerp(c(cx, cy), c(cx + 1, cy), tx), lerp(c(cx, cy + 1), c(cx + 1, cy + 1), tx), ty)

taps = [l.split() for l in open(os.path.join(fixture, "..", "..", "e2e", "player_tile_collider_level.sh")).read().splitlines()
        if l.startswith("f") and " began " in l]
log = [l.split() for l in open(os.path.join(bundle, "taps.log")).read().splitlines()]
queries = [w for w in log if w[0] == "TileQuery:"]
assert len(queries) == len(taps) == 2, log
before = [dict(l) for l in layers]
set_tile = None
for tap, q in zip(taps, queries):
    wx, wy = 2 * int(tap[3]), 640 - 2 * int(tap[4])
    tile = (math.floor((wx - map_at["x"] - origin["x"]) / size["x"]), math.floor((wy - map_at["y"] - origin["y"]) / size["y"]))
    ids = [str(layer.get(tile, -1)) for layer in layers]
    assert q[1:4] == ["on", str(tile[0]), str(tile[1])], (q, tile)
    assert q[4] == "ids" and q[5:5 + len(layers)] == ids, (q, ids)
    k = 5 + len(layers)
    assert q[k] == "tint", q
    for got, want in zip(q[k + 1:k + 5], tint_at(wx, wy)):
        assert abs(f(got) - want) <= 1e-5, (q, tint_at(wx, wy))
    assert q[k + 5] == "at", q
    want_at = (map_at["x"] + origin["x"] + size["x"] * tile[0], map_at["y"] + origin["y"] + size["y"] * tile[1])
    assert abs(f(q[k + 6]) - want_at[0]) <= 1e-4 and abs(f(q[k + 7]) - want_at[1]) <= 1e-4, (q, want_at)
    if tile not in layers[0]:
        layers[0][tile] = probe["m_Sprite"]
        set_tile = (tile, want_at)
assert set_tile is not None, "one tap is meant for an empty tile of the first layer"
tile, want_at = set_tile
columns = math.ceil(width / bw)
rebuilt = [w for w in log if w[0] == "TileCollider:"]
assert rebuilt == [["TileCollider:", "rebuilt", str(tile[0] // bw + (tile[1] // bh) * columns)]], rebuilt

# The second body, dropped over the set tile, rests on it; without the tile it would fall past its row.
second_x = want_at[0] + probe["m_DropX"]
assert column_of(second_x) == tile[0]
heights = {w[1]: f(w[2]) for w in log if w[0] == "TileBody:"}
second_rest = box_top(tile[0], layers[0]) + body("second")[1]["y"] / 2
assert box_top(tile[0], before[0]) < box_top(tile[0], layers[0]), "the set tile is the column's top"
assert abs(heights["Second"] - second_rest) <= 0.01, (heights, second_rest)
assert abs(heights["Falling"] - rest) <= 0.01, heights
print("the body rests at", heights["Falling"], "the second at", heights["Second"], "the ray hits at", f(ray[0][2]))
PY
echo "PASS"
