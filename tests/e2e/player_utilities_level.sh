#!/usr/bin/env bash
# The services' script utilities in the player: tests/fixtures/utilities_level holds five overlapping 16-pixel
# squares in a row at different heights, each with a depth sort item, the third named as the registry's boss, the
# depth sorter on the object of the game flow's name, a digit display over five animated sprites whose clip shows
# the ten digits (one flat colour each), an object kept across loads, and E2E.UtilitiesProbe, under an orthographic
# camera that maps one unit to one pixel. On its second frame the probe shows its number, logs every item's z, moves
# one square and registers it again, logs the z again, adds event hub handlers (one twice), raises, removes one,
# raises again and lists the hub's table; later it loads the second level, whose probe lists the table and raises
# the same names. Here the z of every item is computed again from the sorter's walk over the description, the frame
# before the load must show at each pixel of the squares the colour of the covering square of the smallest z and in
# each digit cell the colour of its digit (the ones on the rightmost sprite), and after the load the table is empty
# and nothing is heard. A second run gives the same picture.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
source "$(dirname "$0")/lib.sh"
names="$(cd "$(dirname "$0")/../.." && pwd)/game/names/ServiceNames.h"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

common=(--screen 160x120@1 --virtual-time --frame-clock 0.05 --frames 20)
run_bundle "$bundle" 120 "${common[@]}" --screenshot-at "4:$bundle/before.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
log="$output"

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle/before.png" "$names" "$log" <<'PY' || fail "the utilities level differs from its description"
import json, os, re, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, shot, names_header, log = sys.argv[1:5]
texts = dict(re.findall(r'TEXT\((k\w+),\s*"([^"]*)"', open(names_header).read()))
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"]}
lines = [l for l in log.splitlines() if l.startswith(("Util", "EventHub", "  ", "MovementProbe"))]
probe = objects["probe"]["fields"]

def owner(ref): return objects[ref.lstrip("@")]["fields"]["m_GameObject"].lstrip("@")
def position(go):
    t = next(c["component"].lstrip("@") for c in objects[go]["fields"]["m_Component"]
             if objects[c["component"].lstrip("@")]["class"] == "Transform")
    p = objects[t]["fields"].get("m_LocalPosition", {})
    x, y = p.get("x", 0), p.get("y", 0)
    father = objects[t]["fields"].get("m_Father")
    if father:
        fx, fy = position(objects[father.lstrip("@")]["fields"]["m_GameObject"].lstrip("@"))
        x, y = x + fx, y + fy
    return x, y
def colour_of_sprite(go):
    s = next(objects[c["component"].lstrip("@")] for c in objects[go]["fields"]["m_Component"]
             if "spriteIndex" in objects[c["component"].lstrip("@")].get("fields", {}))
    sprite = objects["colours"]["spriteCollection"]["sprites"][s["fields"]["spriteIndex"]]
    return image_colour(sprite["image"])
def image_colour(image):
    _, _, rows = load(os.path.join(fixture, image))
    return tuple(rows[0][0:3])

# The sorter's walk: keys ascending (the height plus the height at registration), equal keys by x; from the last
# down, depth 150, 130 off for the boss and again for the item after it, z = depth + index.
items = [owner(ref) for ref in probe["m_Items"]]
name = {go: objects[go]["fields"]["m_Name"] for go in items}
assert texts["kBossObjectName"] in name.values(), "the fixture has no boss"
assert objects[owner("@sorter")]["fields"]["m_Name"] == texts["kGameFlowObjectName"]
def walk(pos):
    order = sorted(items, key=lambda go: (2 * pos[go][1], pos[go][0]))
    z, depth, previous_boss = {}, 150, False
    for n in range(len(order) - 1, -1, -1):
        boss = name[order[n]] == texts["kBossObjectName"]
        if previous_boss: depth -= 130
        if boss: depth -= 130
        z[order[n]] = depth + n
        previous_boss = boss
    return z
pos = {go: position(go) for go in items}
registered = walk(pos)
moved_go = owner(probe["m_Moved"])
pos[moved_go] = (pos[moved_go][0], probe["m_MoveToY"])
moved = walk(pos)
for phase, z in (("registered", registered), ("moved", moved)):
    logged = [l.split(" ")[2:] for l in lines if l.startswith(f"UtilDepth: {phase} ")]
    assert logged == [[name[go], f"{z[go]:g}"] for go in items], (phase, logged, z)
assert registered != moved, "the move changes no z"
assert sorted(registered.values())[0] < 0 < sorted(registered.values())[-1], "the boss's room is not shown"

w, h, rows = load(shot)
def at(px, py): return tuple(rows[py][4 * px:4 * px + 3])
def near(a, b): return all(abs(p - q) <= 2 for p, q in zip(a, b))
def square(x, y): return (80 + x - 8, 60 - y - 8, 80 + x + 8, 60 - y + 8)  # left, top, right, bottom (exclusive)
def inside(px, py, sq, margin): return sq[0] + margin <= px < sq[2] - margin and sq[1] + margin <= py < sq[3] - margin
background = tuple(round(objects["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb")
squares = {go: square(*pos[go]) for go in items}
colour = {go: colour_of_sprite(go) for go in items}
overlaps, pairs = 0, set()
for py in range(h):
    for px in range(w):
        covering = [go for go in items if inside(px, py, squares[go], 0)]
        # Pixels within one of a square's edge are left out: the rasteriser may take either side.
        if any(inside(px, py, squares[go], -1) and not inside(px, py, squares[go], 1) for go in items):
            continue
        if not covering:
            continue
        front = min(covering, key=lambda go: moved[go])
        overlaps += len(covering) > 1
        if len(covering) > 1:
            pairs.add(tuple(sorted(name[go] for go in covering)))
        assert near(at(px, py), colour[front]), (px, py, name[front], at(px, py))
# Every neighbour overlaps the next in the row, the moved square included.
assert len(pairs) >= 4, pairs

# The digits: the display's sprites by x from right to left, the first showing the ones.
display_go = owner(probe["m_Display"])
display_t = next(c["component"].lstrip("@") for c in objects[display_go]["fields"]["m_Component"]
                 if objects[c["component"].lstrip("@")]["class"] == "Transform")
digits = [o["fields"]["m_GameObject"].lstrip("@") for o in objects.values()
          if o.get("class") == "Transform" and o["fields"].get("m_Father") == "@" + display_t]
assert len(digits) == 5
digits.sort(key=lambda go: -position(go)[0])
frames = objects["library"]["spriteAnimation"]["clips"][0]["frames"]
sprites = {s["name"]: s for s in objects["colours"]["spriteCollection"]["sprites"]}
number = probe["m_Number"]
assert f"UtilNumber: {number}" in lines
for i, go in enumerate(digits):
    digit = number // 10 ** i % 10
    want = image_colour(sprites[frames[digit]["sprite"]]["image"])
    sq = square(*position(go))
    for py in range(sq[1] + 1, sq[3] - 1):
        for px in range(sq[0] + 1, sq[2] - 1):
            assert near(at(px, py), want), ("digit", i, digit, px, py, at(px, py))
assert near(at(0, 0), background)

# The hub before the load: the handler added twice heard twice, once after one removal, the three-argument one once,
# and the listing of both names; after the load an empty listing and nothing heard.
load_at = lines.index(f"UtilLoad: {probe['m_NextLevel']}")
heard = [l for l in lines if l.startswith("UtilHeard: ")]
assert heard == [f"UtilHeard: 2 score {number}", f"UtilHeard: 2 score {number}", f"UtilHeard: 2 score {number + 1}",
                 "UtilHeard: 2 flags sound true false"], heard
assert all(lines.index(l) < load_at for l in heard)
header, footer = texts["kEventTableHeader"], texts["kEventTableFooter"]
listings = [i for i, l in enumerate(lines) if l == header]
assert len(listings) == 2, listings
first = lines[listings[0] + 1:lines.index(footer, listings[0])]
assert sorted(l.split(":")[0].strip() for l in first) == ["probe.flags", "probe.score"], first
assert listings[1] > load_at and lines[listings[1] + 1] == footer, "the hub kept names across the load"
assert lines[load_at + 1] == f"UtilLevel: {probe['m_NextLevel']}"
assert "UtilKept: true" in lines[load_at:], "the object kept across loads is gone"
# The movement probe on the moved square logged where it stood half a second after its start.
x, y = pos[moved_go]
assert f"{texts['kProbePositionLogA']}{x:g}{texts['kProbePositionLogB']}{y:g}" in lines[:load_at], "no position line"
print(f"checked {len(items)} items, {overlaps} overlapping pixels of {len(pairs)} pairs, {len(digits)} digits and the hub across the load")
PY

# The same run again: the same frame.
cp "$bundle/before.png" "$bundle/first.png"
run_bundle "$bundle" 120 "${common[@]}" --screenshot-at "4:$bundle/before.png" >/dev/null
expect_status "$status" 0 "tavix-player (again)"
cmp -s "$bundle/first.png" "$bundle/before.png" || fail "a second run shows another frame"
echo "PASS"
