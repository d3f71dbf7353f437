#!/usr/bin/env bash
# Batches in the player: tests/fixtures/batcher_shapes_level holds a toolkit camera of one unit a pixel on a 320 x 240
# screen and two batchers. The first is stored as version-3 data, so its relative matrices are used as stored:
# plain entries of two collections (one turned a quarter, one tinted, one with a base scale), a sliced panel with a
# box, a clipped bar with a box, a tiled floor without one, a text line of a block font and an empty entry, all
# under a batch scale of (2, 1, 2). Every pixel of the screenshot is recomputed here: each entry's shape (its size,
# borders, clip corners, tiles or glyphs) mapped through the batch scale, its matrix and its base scale, showing its
# image's texels times its tint, the clear colour elsewhere. The frame draws one call per material run of the entries
# in their queue order. Taps: the ray through the panel hits the merged collider on the front of the panel's box at
# the distance its depth and z move give; the second tap makes the probe set FlattenDepth and the same ray then hits
# the box without its z move; the floor has no box and its tap hits nothing; the turned plain entry's box, its
# record's box as the built collection stores it, is hit where the quarter turn puts it and missed where it would lie
# unturned.
# The second batcher is stored as version-2 data: a zero batch scale (upgraded to one), a shared collection for the
# entries without their own, an entry of the other collection, stale matrices and kinds, links chained 2 -> 1 -> 0
# with a quarter turn in the middle, and an entry without a sprite. Its pixels come from the products of the entries'
# local transforms computed here, its three material runs add three draw calls, and a tap on its boxed entry hits its
# collider where the chain puts the box; where the entry would lie without its turn nothing is hit.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
shaders="$5"
tool="$6"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

frames=(--screen 320x240@1 --frames 6 --virtual-time --frame-clock 0.05)
run_bundle "$bundle" 120 "${frames[@]}" --frame-stats --screenshot "$bundle/still.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "Exception\|sp2d" <<<"$output" && fail "a script error while building the batch"
stats="$(grep "^frame-stats: frame 5 " <<<"$output")"
[ -n "$stats" ] || fail "no frame-stats line for the last frame"

# Points from the top-left of the screen; world y is 240 less the row. (50, 165) lies on the panel, (30, 30) on the
# floor.
cat >"$bundle/taps.txt" <<'TOUCHES'
f1 began 0 50 75
f2 ended 0 50 75
f3 began 0 50 75
f4 ended 0 50 75
f5 began 0 30 210
f6 ended 0 30 210
f7 began 0 142 42
f8 ended 0 142 42
f9 began 0 155 50
f10 ended 0 155 50
f11 began 0 241 90
f12 ended 0 241 90
f13 began 0 255 101
f14 ended 0 255 101
TOUCHES
run_bundle "$bundle" 120 "${frames[@]}" --frames 16 --touch-script "$bundle/taps.txt" --screenshot "$bundle/flat.png"
expect_status "$status" 0 "tavix-player (taps)"
expect_clean_log
expect_line "BatchTap: flattened" "the probe's FlattenDepth"
expect_line "BatchTap: nothing at (30, 30)" "the tap on the floor, which has no box"
expect_line "BatchTap: nothing at (155, 190)" "the tap where the turned entry's box would lie unturned"
expect_line "BatchTap: nothing at (255, 139)" "the tap where the old batch's arm would lie without its turn"
# Flattening moves no pixel under an orthographic camera.
cmp -s "$bundle/still.png" "$bundle/flat.png" || fail "the flattened batch draws other pixels"
"$tool" dump "$bundle/Data/mainData" >"$bundle/dump.json" || fail "the level does not dump"
hits="$(grep "^BatchTap: hit " <<<"$output")"

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle" "$stats" "$hits" "$shaders" <<'PY' || fail "the batch does not look or collide as described"
import json, math, os, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, bundle, stats, hits, shaders = sys.argv[1:6]
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"]}
W, H = 320, 240
toolkit = objects["camS"]["fields"]
assert (toolkit["nativeWidth"], toolkit["nativeHeight"]) == (W, H), "one unit one pixel, origin at the lower-left"
camera = objects["camC"]["fields"]
background = [round(camera["m_BackGroundColor"][c] * 255) for c in "rgb"]
batch = objects["batchS"]["fields"]
assert batch["version"] == 3, "current data: the stored matrices hold as they are"
bs = batch["batchScale"]
assert objects["batchT"]["fields"].get("m_LocalPosition") is None, "the batch's object at the origin"

def image(path):
    w, h, rows = load(os.path.join(fixture, path))
    return w, h, [[tuple(rows[y][4 * x:4 * x + 4]) for x in range(w)] for y in range(h)]

collections = {"@" + k: objects[k]["spriteCollection"] for k in ("shapes", "things")}
images = {}
def sprite(e):
    s = collections[e["collection"]]["sprites"][e["spriteIndex"]]
    if s["image"] not in images:
        images[s["image"]] = image(s["image"])
    return s, images[s["image"]]

def byte(v): return 0 if v <= 0 else 255 if v >= 1 else int(v * 255)

# Local shapes: each returns the texel (r, g, b, a) at local point x, y (base scale taken out), or None.
def plain(e):
    s, (w, h, px) = sprite(e)
    ax, ay = (0, h) if s["anchor"] == 0 else s["anchor"]  # anchor 0: the lower-left corner on the origin
    def at(x, y):
        col, row = math.floor(x + ax), math.floor(ay - y)
        return px[row][col] if 0 <= col < w and 0 <= row < h else None
    return at

def lower_left(px, h, col, row):
    return px[h - 1 - row][col]

def sliced(e):
    _, (w, h, px) = sprite(e)
    assert e["anchor"] == 0
    size, lb, rt = e["pixelSize"], e["bottomLeftPair"], e["topRightPair"]
    xs = [0, w * lb["x"], size["x"] - w * rt["x"], size["x"]]
    ys = [0, h * lb["y"], size["y"] - h * rt["y"], size["y"]]
    ixs = [0, w * lb["x"], w - w * rt["x"], w]
    iys = [0, h * lb["y"], h - h * rt["y"], h]
    def at(x, y):
        for c in range(3):
            for r in range(3):
                if xs[c] <= x < xs[c + 1] and ys[r] <= y < ys[r + 1]:
                    # The image's cells are flat colours: the middle of the matching cell.
                    return lower_left(px, h, int((ixs[c] + ixs[c + 1]) / 2), int((iys[r] + iys[r + 1]) / 2))
        return None
    return at

def clipped(e):
    _, (w, h, px) = sprite(e)
    lo, hi = e["bottomLeftPair"], e["topRightPair"]
    def at(x, y):
        if w * lo["x"] <= x < w * hi["x"] and h * lo["y"] <= y < h * hi["y"]:
            return lower_left(px, h, math.floor(x), math.floor(y))
        return None
    return at

def tiled(e):
    _, (w, h, px) = sprite(e)
    assert e["anchor"] == 0
    size = e["pixelSize"]
    def at(x, y):
        # Whole tiles from the lower-left, the last ones cut.
        if 0 <= x < size["x"] and 0 <= y < size["y"]:
            return lower_left(px, h, math.floor(x) % w, math.floor(y) % h)
        return None
    return at

def text(e):
    settings = batch["textData"][e["textDataIndex"]]
    font = objects[settings["font"][1:]]["fields"]
    assert font["useDictionary"] and settings["anchor"] == 0 and not settings["kerning"]
    glyphs = dict(zip(font["glyphKeys"], font["glyphValues"]))
    _, sheet_h, _ = image(objects[objects[font["material"][1:]]["fields"]["m_SavedProperties"]["m_TexEnvs"][0]
                                  ["second"]["m_Texture"][1:]]["image"])
    sx, sy = settings["scale"]["x"], settings["scale"]["y"]
    y0 = -(font["lineHeight"] + settings["lineSpacing"]) * sy  # anchor 0: the first line hangs below the origin
    blocks, pen = [], 0.0
    for ch in e["text"]:
        g = glyphs.get(ord(ch), glyphs[0])
        blocks.append((pen + g["quadCorner0"]["x"] * sx, y0 + g["quadCorner1"]["y"] * sy,
                       pen + g["quadCorner1"]["x"] * sx, y0 + g["quadCorner0"]["y"] * sy))
        pen += (g["advance"] + settings["spacing"]) * sx
    # The sheet is white where the glyphs' uvs fall: a glyph shows its settings' colour.
    colour = tuple(byte(settings["color"][c]) for c in "rgba")
    def at(x, y):
        return (255, 255, 255, 255) if any(a <= x < c and b <= y < d for a, b, c, d in blocks) else None
    return at, colour, blocks

def matrix(e):
    """The entry's full transform: diag(batch scale) times its relative matrix, as rows."""
    m = [[e["relativeMatrix"][f"e{r}{c}"] for c in range(4)] for r in range(4)]
    d = [bs["x"], bs["y"], bs["z"], 1]
    return [[d[r] * m[r][c] for c in range(4)] for r in range(4)]

def trs(e):
    """TRS(localPosition, localRotation, localScale) as rows."""
    x, y, z, w = (e["localRotation"][k] for k in "xyzw")
    r = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
         [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
         [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
    s, p = e["localScale"], e["localPosition"]
    return [[r[i][j] * s["xyz"[j]] for j in range(3)] + [p["xyz"[i]]] for i in range(3)] + [[0, 0, 0, 1]]

def product(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]

def layer(e, m):
    a, b, c, d = m[0][0], m[0][1], m[1][0], m[1][1]
    return (a, b, c, d, a * d - b * c, m[0][3], m[1][3])

layers = []
for e in batch["entries"]:
    kind = e["entryType"]
    if kind == 0:
        continue
    tint = tuple(byte(e["tint"][c]) for c in "rgba")
    if kind == 5:
        shade, tint, _ = text(e)
    else:
        shade = {1: plain, 2: tiled, 3: sliced, 4: clipped}[kind](e)
    layers.append((shade, tint, layer(e, matrix(e)), e["spriteScale"]))
assert len(layers) == 7, len(layers)

# The old batch: each entry's matrix is its parents' TRS times its own, root first; every drawn entry is plain, of
# its own collection or the shared one; the zero batch scale stands for one.
legacy = objects["legacyS"]["fields"]
assert legacy["version"] == 2 and legacy["legacyCollection"] == "@shapes"
assert all(legacy["batchScale"][k] == 0 for k in "xyz")
old = legacy["entries"]
assert [e["parentIndex"] for e in old[:3]] == [-1, 0, 1] and old[2]["entryType"] == 3
old_matrix = []
for e in old:
    m, up = trs(e), e["parentIndex"]
    while up != -1:
        m, up = product(trs(old[up]), m), old[up]["parentIndex"]
    old_matrix.append(m)
old_drawn = []
for e, m in zip(old, old_matrix):
    if e["spriteIndex"] == -1:
        continue
    e = dict(e, collection=e["collection"] or legacy["legacyCollection"])
    old_drawn.append((e, m))
    layers.append((plain(e), (255, 255, 255, 255), layer(e, m), e["spriteScale"]))
assert len(old_drawn) == 3 and {e["collection"] for e, _ in old_drawn} == {"@shapes", "@things"}

picture = [[list(background) for _ in range(W)] for _ in range(H)]
for shade, tint, (a, b, c, d, det, tx, ty), scale in layers:
    for row in range(H):
        wy = H - row - 0.5
        for col in range(W):
            wx = col + 0.5
            # The inverse of the entry's 2D transform, then its base scale.
            u, v = wx - tx, wy - ty
            lx = (d * u - b * v) / det / scale["x"]
            ly = (-c * u + a * v) / det / scale["y"]
            texel = shade(lx, ly)
            if texel is None:
                continue
            colour = [round(texel[k] * tint[k] / 255) for k in range(4)]
            alpha = colour[3] / 255
            below = picture[row][col]
            picture[row][col] = [round(colour[k] * alpha + below[k] * (1 - alpha)) for k in range(3)]

def check(shot):
    w, h, rows = load(os.path.join(bundle, shot))
    assert (w, h) == (W, H), (shot, w, h)
    bad = [(x, y, list(rows[y][4 * x:4 * x + 3]), picture[y][x]) for y in range(H) for x in range(W)
           if any(abs(g - p) > 2 for g, p in zip(rows[y][4 * x:4 * x + 3], picture[y][x]))]
    assert not bad, f"{shot}: {len(bad)} pixels differ, first {bad[:4]}"
    return sum(1 for y in range(H) for x in range(W) if picture[y][x] != background)

covered = check("still.png")

# The draw calls: drawn entries of the opaque queue first, then the others, then the empty ones; one call per run of
# consecutive entries sharing a material.
def queue_of(shader_text):
    tag = re.search(r'"Queue"\s*=\s*"(\w+)"', shader_text).group(1)
    return {"Background": 1000, "Geometry": 2000, "AlphaTest": 2450, "Transparent": 3000, "Overlay": 4000}[tag]
builtin = {o.get("pathID"): o for o in json.load(open(os.path.join(shaders, "..", "DefaultResources.json")))["objects"]}
def material_of(e):
    if e["entryType"] == 5:
        font = objects[batch["textData"][e["textDataIndex"]]["font"][1:]]["fields"]
        shader = objects[objects[font["material"][1:]]["fields"]["m_Shader"][1:]]["fields"]["m_Script"]["textFile"]
        return font["material"], queue_of(open(os.path.join(fixture, shader)).read())
    form = collections[e["collection"]]
    shader = builtin[form["shader"]["pathID"]]["fields"]["m_Script"]["textFile"]
    return form["material"], queue_of(open(os.path.join(shaders, "..", shader)).read())
drawn = [e for e in batch["entries"] if e["entryType"] != 0]
ordered = [e for e in drawn if material_of(e)[1] == 2000] + [e for e in drawn if material_of(e)[1] != 2000]
def run_count(ordered):
    return sum(1 for i, e in enumerate(ordered) if i == 0 or material_of(e)[0] != material_of(ordered[i - 1])[0])
runs = run_count(ordered)
assert runs == 5, runs
# The old batch's entries share one queue: they keep their order, shared, other, shared.
old_ordered = [e for e, _ in old_drawn if material_of(e)[1] == 2000] + [e for e, _ in old_drawn
                                                                       if material_of(e)[1] != 2000]
old_runs = run_count(old_ordered)
assert old_runs == 3, old_runs
m = re.match(r"frame-stats: frame 5 draw calls (\d+) ", stats)
assert m and int(m.group(1)) == runs + old_runs, (stats, runs, old_runs)

# The taps on the panel: its box spans its outline in x and y and boxCentreZ +- boxHalfDepth in z, through the same
# transform; the ray runs along +z from the camera's near plane.
panel = next(e for e in batch["entries"] if e["name"] == "panel")
floor = next(e for e in batch["entries"] if e["name"] == "floor")
assert panel["entryFlags"] & 1 and not floor["entryFlags"] & 1
pm = matrix(panel)
x0, y0 = pm[0][3], pm[1][3]
x1, y1 = x0 + pm[0][0] * panel["pixelSize"]["x"], y0 + pm[1][1] * panel["pixelSize"]["y"]
tap = (50, 165)
assert x0 < tap[0] < x1 and y0 < tap[1] < y1, "the tap lies on the panel"
origin = objects["camT"]["fields"]["m_LocalPosition"]["z"] + camera["near clip plane"]
def front(move):
    z = [pm[2][2] * panel["spriteScale"]["z"] * (panel["boxCentreZ"] + s * panel["boxHalfDepth"]) + move
         for s in (-1, 1)]
    return min(z)
expected = [front(pm[2][3]), front(0.0)]
taps = [tap, tap]

# The turned badge's box: its record's stored centre and half size, turned by its matrix; tapped after the flattening.
dump = json.load(open(os.path.join(bundle, "dump.json")))["objects"]
badge = next(e for e in batch["entries"] if e["name"] == "badge")
things = next(o for o in dump if o["fields"].get("collectionName") == objects["things"]["spriteCollection"]["name"])
record = things["fields"]["spriteRecords"][badge["spriteIndex"]]
assert record["colliderKind"] == 2, "a box"
centre, half = record["colliderPoints"]
bm = matrix(badge)
def local(wx, wy):
    a, b, c, d = bm[0][0], bm[0][1], bm[1][0], bm[1][1]
    u, v, det = wx - bm[0][3], wy - bm[1][3], a * d - b * c
    return (d * u - b * v) / det, (-c * u + a * v) / det
def in_box(p): return all(abs(p[k] - centre["xy"[k]]) < half["xy"[k]] for k in range(2))
hit_point, miss_point = (142, 198), (155, 190)
assert in_box(local(*hit_point)) and not in_box(local(*miss_point))
# Unturned, the box would hold the missed point and not the hit one.
unturned = lambda wx, wy: ((wx - bm[0][3]) / bs["x"], (wy - bm[1][3]) / bs["y"])
assert in_box(unturned(*miss_point)) and not in_box(unturned(*hit_point))
# The base scale's z scales the box's depth, as it does the panel's.
expected.append(min(bm[2][2] * badge["spriteScale"]["z"] * (centre["z"] + s * half["z"]) for s in (-1, 1)))
taps.append(hit_point)

# The old batch's arm: the same record's box through its chained matrix, the quarter turn included.
arm_entry, am = next((e, m) for e, m in old_drawn if e["name"] == "arm")
assert arm_entry["collection"] == "@things" and arm_entry["spriteIndex"] == badge["spriteIndex"]
def arm_local(wx, wy):
    a, b, c, d = am[0][0], am[0][1], am[1][0], am[1][1]
    u, v, det = wx - am[0][3], wy - am[1][3], a * d - b * c
    return (d * u - b * v) / det, (-c * u + a * v) / det
arm_hit, arm_miss = (241, 150), (255, 139)
assert in_box(arm_local(*arm_hit)) and not in_box(arm_local(*arm_miss))
# Without its turn the chain would put the box over the missed point.
unturned_arm = lambda wx, wy: ((wx - am[0][3]) / 2, wy - am[1][3])
assert in_box(unturned_arm(*arm_miss))
expected.append(min(am[2][2] * (centre["z"] + s * half["z"]) + am[2][3] for s in (-1, 1)))
taps.append(arm_hit)
names = ["Batch", "Batch", "Batch", "Legacy"]

lines = hits.splitlines()
assert len(lines) == 4, lines
for line, name, (tx, ty), z in zip(lines, names, taps, expected):
    g = re.match(r"BatchTap: hit (\S+) at \((\S+), (\S+)\) point \((\S+), (\S+), (\S+)\) distance (\S+)$", line)
    assert g and g.group(1) == name, (line, name)
    got = [float(v) for v in g.groups()[1:]]
    want = [tx, ty, tx, ty, z, z - origin]
    assert all(abs(p - q) < 1e-3 for p, q in zip(got, want)), (line, want)
assert expected[0] != expected[1]
print(f"checked {W * H} pixels ({covered} covered by the batches), {runs} + {old_runs} draw calls and the taps at z "
      f"{expected}")
PY
echo "PASS"
