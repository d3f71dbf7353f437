#!/usr/bin/env bash
# Sliced, clipped and tiled sprites in the player: tests/fixtures/sliced_level holds a point-sampled collection of a
# 32 x 32 panel of nine flat colours (its columns split at 8 and 28, its rows at 10 and 26 from the top), a bar of
# four 16-pixel stripes and a 16 x 16 tile of four quadrants, under the toolkit camera with one unit a pixel on a
# 320 x 240 screen. A sliced panel at anchor 0, a hollow one at anchor 4, one at anchor 8 of the same image packed
# turned in the atlas (it must look as the upright one does), a bar clipped to its middle half and a tiled area of
# 2.75 x 1.75 tiles: every cell, stripe and tile is recomputed here from the description and the
# images, and each must show its image's colour one pixel inside its boundaries and the clear colour one pixel
# outside the shapes. Taps: the first hits the panel's box collider and makes the probe resize the panel, move the
# bar's upper clip corner and set the area's size; the last screenshot shows the new outlines; a tap inside the
# panel's new outline (outside its old one) hits it, one just outside misses.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

frames=(--screen 320x240@1 --frames 10 --virtual-time --frame-clock 0.05)
run_bundle "$bundle" 120 "${frames[@]}" --screenshot "$bundle/still.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "sp2d" <<<"$output" && fail "a toolkit error line"
# On virtual time a second run draws the same bytes.
run_bundle "$bundle" 120 "${frames[@]}" --screenshot "$bundle/again.png"
expect_status "$status" 0 "tavix-player (again)"
cmp -s "$bundle/still.png" "$bundle/again.png" || fail "a second run drew other pixels"

# Points from the top-left of the screen (kept to fractions of the screen that floats hold exactly, as the touch
# path carries them); world y is 240 less the row. PanelA spans x 12..112, y 14..74 and then
# 12..142, 14..84: (60, 40) lies in both, (135, 75) only in the new one, (145, 50) just right of it.
cat >"$bundle/taps.txt" <<'TOUCHES'
f2 began 0 60 200
f3 ended 0 60 200
f5 began 0 135 165
f6 ended 0 135 165
f7 began 0 145 190
f8 ended 0 145 190
TOUCHES
run_bundle "$bundle" 120 "${frames[@]}" --touch-script "$bundle/taps.txt" --screenshot "$bundle/resized.png"
expect_status "$status" 0 "tavix-player (taps)"
expect_clean_log
expect_line "ShapeTap: hit PanelA at (60, 40)" "the tap on the panel's first outline"
expect_line "ShapeTap: resized" "the probe's resize"
expect_line "ShapeTap: hit PanelA at (135, 75)" "the tap inside the panel's new outline"
expect_line "ShapeTap: nothing at (145, 50)" "the tap just outside the panel's new outline"

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle" <<'PY' || fail "the shapes do not cover the pixels they should"
import json, math, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, bundle = sys.argv[1:3]
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"]}
width, height = 320, 240
camera = objects["camS"]["fields"]
assert (camera["nativeWidth"], camera["nativeHeight"]) == (width, height), "one unit one pixel on this screen"
background = [round(objects["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb"]
sprites = objects["shapes"]["spriteCollection"]["sprites"]
assert all(s["anchor"] == 0 for s in sprites), "every image's lower-left corner on its record's origin"
turned = next(s for s in sprites if s.get("rotate"))
assert turned["image"] == next(s for s in sprites if s["name"] == "panel")["image"], "the turned panel's image"
assert objects["panelRS"]["fields"]["spriteIndex"] == sprites.index(turned)
images = {s["name"]: load(os.path.join(fixture, s["image"])) for s in sprites}

def image_colour(name, x, y):
    """The colour of image pixel x, y counted from the image's lower-left corner."""
    w, h, rows = images[name]
    return list(rows[h - 1 - y][4 * x:4 * x + 3])

def position(i):
    p = objects[f"{i}T"]["fields"]["m_LocalPosition"]
    return p["x"], p["y"]

def sliced(i, size):
    """(x0, y0, x1, y1, colour) per shown cell in world units, and the outline."""
    f = objects[f"{i}S"]["fields"]
    px, py = position(i)
    iw, ih, _ = images["panel"]
    column, row = f["anchorPoint"] % 3, f["anchorPoint"] // 3
    # Whole pixels toward zero: the middle of 71 is 35.
    ox = [0, -math.trunc(size[0] * 0.5), -math.trunc(size[0])][column]
    oy = [0, -math.trunc(size[1] * 0.5), -math.trunc(size[1])][row]
    xs = [0, iw * f["edgeLeft"], size[0] - iw * f["edgeRight"], size[0]]
    ys = [0, ih * f["edgeBottom"], size[1] - ih * f["edgeTop"], size[1]]
    # The same lines in the image, for the colour of each cell.
    ixs = [0, iw * f["edgeLeft"], iw - iw * f["edgeRight"], iw]
    iys = [0, ih * f["edgeBottom"], ih - ih * f["edgeTop"], ih]
    cells = []
    for r in range(3):
        for c in range(3):
            if (r, c) == (1, 1) and f.get("hollowCentre"):
                continue
            colour = image_colour("panel", int((ixs[c] + ixs[c + 1]) / 2), int((iys[r] + iys[r + 1]) / 2))
            cells.append((px + ox + xs[c], py + oy + ys[r], px + ox + xs[c + 1], py + oy + ys[r + 1], colour))
    outline = (px + ox, py + oy, px + ox + size[0], py + oy + size[1])
    return cells, outline

def clipped(i, high):
    f = objects[f"{i}S"]["fields"]
    px, py = position(i)
    iw, ih, _ = images["bar"]
    low = f["clipLow"]
    x0, x1 = iw * low["x"], iw * high[0]
    y0, y1 = ih * low["y"], ih * high[1]
    cells = []
    # The stripes between the clip edges, each its own colour.
    edges = sorted({x0, x1} | {x for x in range(0, iw + 1, 16) if x0 < x < x1})
    for a, b in zip(edges, edges[1:]):
        cells.append((px + a, py + y0, px + b, py + y1, image_colour("bar", int((a + b) / 2), int((y0 + y1) / 2))))
    return cells, (px + x0, py + y0, px + x1, py + y1)

def tiled(i, size):
    px, py = position(i)
    tw, th, _ = images["tile"]
    cells = []
    y = 0
    while y < size[1]:
        x = 0
        top = min(y + th, size[1])
        while x < size[0]:
            right = min(x + tw, size[0])
            # Each tile shows its image from the lower-left: the quadrants of the image up to the cut.
            for qx in range(0, tw, tw // 2):
                for qy in range(0, th, th // 2):
                    a, b = x + qx, min(x + qx + tw // 2, right)
                    c, d = y + qy, min(y + qy + th // 2, top)
                    if a < b and c < d:
                        cells.append((px + a, py + c, px + b, py + d, image_colour("tile", qx, qy)))
            x += tw
        y += th
    return cells, (px, py, px + size[0], py + size[1])

def check(shot, shapes):
    w, h, rows = load(os.path.join(bundle, shot))
    assert (w, h) == (width, height), (shot, w, h)
    def at(x, y):
        """The screen pixel whose centre is at world (x + 0.5, y + 0.5)."""
        row = height - 1 - y
        return list(rows[row][4 * x:4 * x + 3])
    def near(a, b): return all(abs(p - q) <= 2 for p, q in zip(a, b))
    def inside(x, y, box): return box[0] <= x + 0.5 < box[2] and box[1] <= y + 0.5 < box[3]
    checked = 0
    for name, (cells, outline) in shapes.items():
        for x0, y0, x1, y1, colour in cells:
            # One pixel in from every boundary of the cell.
            for y in range(math.ceil(y0) + 1, math.floor(y1) - 1):
                for x in range(math.ceil(x0) + 1, math.floor(x1) - 1):
                    assert near(at(x, y), colour), (shot, name, (x0, y0, x1, y1), x, y, at(x, y), colour)
                    checked += 1
        # One pixel outside the outline, where no other shape is.
        x0, y0, x1, y1 = outline
        ring = [(x, y) for x in range(math.floor(x0) - 2, math.ceil(x1) + 2) for y in (math.floor(y0) - 2, math.ceil(y1) + 1)]
        ring += [(x, y) for y in range(math.floor(y0) - 2, math.ceil(y1) + 2) for x in (math.floor(x0) - 2, math.ceil(x1) + 1)]
        for x, y in ring:
            if any(inside(x, y, other[1]) for other in shapes.values()):
                continue
            assert near(at(x, y), background), (shot, name, "outside", x, y, at(x, y))
        if objects[f"{name}S"]["fields"].get("hollowCentre"):
            assert len(cells) == 8, "a hollow panel draws eight cells"
    return checked

def hollow_centre(shot, cells):
    """The clear colour through the hollow panel's centre, one pixel in from the border cells."""
    w, h, rows = load(os.path.join(bundle, shot))
    xs = sorted({c[0] for c in cells} | {c[2] for c in cells})
    ys = sorted({c[1] for c in cells} | {c[3] for c in cells})
    x0, x1, y0, y1 = xs[1], xs[2], ys[1], ys[2]
    for y in range(math.ceil(y0) + 1, math.floor(y1) - 1):
        for x in range(math.ceil(x0) + 1, math.floor(x1) - 1):
            assert list(rows[height - 1 - y][4 * x:4 * x + 3]) == background, (shot, "hollow centre", x, y)

def scene(panel_size, bar_high, area_size):
    b = objects["panelBS"]["fields"]["panelSize"]
    r = objects["panelRS"]["fields"]["panelSize"]
    return {"panelA": sliced("panelA", panel_size), "panelB": sliced("panelB", (b["x"], b["y"])),
            "panelR": sliced("panelR", (r["x"], r["y"])),
            "bar": clipped("bar", bar_high), "area": tiled("area", area_size)}

fields = {k: objects[f"{k}S"]["fields"] for k in ("panelA", "bar", "area")}
first = scene((fields["panelA"]["panelSize"]["x"], fields["panelA"]["panelSize"]["y"]),
              (fields["bar"]["clipHigh"]["x"], fields["bar"]["clipHigh"]["y"]),
              (fields["area"]["areaSize"]["x"], fields["area"]["areaSize"]["y"]))
probe = objects["probe"]["fields"]
then = scene((probe["m_PanelSize"]["x"], probe["m_PanelSize"]["y"]), (probe["m_BarHigh"]["x"], probe["m_BarHigh"]["y"]),
             (probe["m_AreaSize"]["x"], probe["m_AreaSize"]["y"]))
n = check("still.png", first) + check("resized.png", then)
hollow_centre("still.png", first["panelB"][0])
hollow_centre("resized.png", then["panelB"][0])
# The taps' points against the panel's outlines, so the test's taps mean what the log lines say.
assert first["panelA"][1][0] <= 60 < first["panelA"][1][2] and first["panelA"][1][1] <= 40 < first["panelA"][1][3]
assert not (135 < first["panelA"][1][2]) and 135 < then["panelA"][1][2] and 75 < then["panelA"][1][3]
assert then["panelA"][1][2] < 145
print(f"checked {n} pixels of three sliced panels, a clipped bar and a tiled area, before and after the taps")
PY
echo "PASS"
