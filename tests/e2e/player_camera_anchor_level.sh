#!/usr/bin/env bash
# The toolkit camera in the player: tests/fixtures/camera_anchor_level holds a toolkit camera with one rule (fit
# inside, centred, design size 960 x 640) and nine camera anchors, one per anchor point, each holding a plain sprite
# of a small opaque image. On 568x320@2 (1136 x 640 pixels) the extents are (-88, 640, 1136, -640); on 480x320@2
# (960 x 640) they are (0, 640, 960, -640). In each screenshot every sprite's rectangle is recomputed here from the
# extents, the anchor's offset and the image, and must hold the image's colour while a ring just outside it shows the
# clear colour: the right-hand and centre columns move between the two screens, the left ones do not. Two frames
# make the first presented one, so the anchors must already stand in place when the first frame is drawn.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

for screen in 568x320 480x320; do
    run_bundle "$bundle" 120 --screen "$screen@2" --frames 2 --virtual-time --frame-clock 0.05 \
        --screenshot "$bundle/$screen.png"
    expect_status "$status" 0 "tavix-player on $screen"
    expect_clean_log
    grep -q "sp2d" <<<"$output" && fail "a toolkit error line on $screen"
done

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle" <<'PY' || fail "the anchored sprites are not where the camera puts them"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, bundle = sys.argv[1:3]
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"]}
camera = objects["camS"]["fields"]
rule = camera["resolutionRules"][0]
assert (rule["scaleMode"], rule["placement"]) == (3, 1), rule
background = [round(objects["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb"]
dot_w, dot_h, dot_rows = load(os.path.join(fixture, "images", "dot.png"))
dot_colour = list(dot_rows[0][0:3])
assert objects["dots"]["spriteCollection"]["sprites"][0]["anchor"] == 4

def extents(width, height):
    """Fit inside, centred, with halves rounded away from zero: (left, top, right, bottom) in world units."""
    nw, nh = camera["nativeWidth"], camera["nativeHeight"]
    scale = width / nw if width / height < nw / nh else height / nh
    def away(v): return int(v + 0.5) if v >= 0 else -int(-v + 0.5)
    ox, oy = away((nw * scale - width) * 0.5), away((nh * scale - height) * 0.5)
    return (ox / scale, (height + oy) / scale, (width + ox) / scale, oy / scale), scale

def boxes(width, height):
    (left, top, right, bottom), scale = extents(width, height)
    assert scale == 1, "the two screens are 640 pixels high: scale 1"
    columns = [left, (left + right) / 2, right]
    rows = [top, (top + bottom) / 2, bottom]
    out = []
    for i in range(9):
        a = objects[f"a{i}A"]["fields"]
        x = columns[a["anchor"] % 3] + a["offset"]["x"]
        y = rows[a["anchor"] // 3] + a["offset"]["y"]
        # The dot is centred on its anchor; screen pixels run from the left edge and down from the top edge.
        x0 = int(x - dot_w / 2 - left)
        y0 = int(top - (y + dot_h / 2))
        out.append((x0, y0, x0 + dot_w, y0 + dot_h))
    return out

def check(shot, width, height):
    w, h, rows = load(os.path.join(bundle, shot))
    assert (w, h) == (width, height), (shot, w, h)
    def at(x, y): return list(rows[y][4 * x:4 * x + 3])
    def near(a, b): return all(abs(p - q) <= 2 for p, q in zip(a, b))
    for i, (x0, y0, x1, y1) in enumerate(boxes(width, height)):
        for y in range(y0, y1):
            for x in range(x0, x1):
                assert near(at(x, y), dot_colour), (shot, i, x, y, at(x, y))
        for x in range(x0 - 1, x1 + 1):
            for y in (y0 - 1, y1):
                assert near(at(x, y), background), (shot, i, "outside", x, y, at(x, y))
        for y in range(y0, y1):
            for x in (x0 - 1, x1):
                assert near(at(x, y), background), (shot, i, "outside", x, y, at(x, y))
    return boxes(width, height)

wide = check("568x320.png", 1136, 640)
design = check("480x320.png", 960, 640)
for i in range(9):
    moved = wide[i][0] != design[i][0]
    # In screen pixels the left column sits at the same place; the centre column moves by half the extra width
    # and the right-hand one by all of it.
    assert moved == (i % 3 != 0), (i, wide[i], design[i])
    assert wide[i][0] - design[i][0] == [0, 88, 176][i % 3], (i, wide[i], design[i])
    assert wide[i][1] == design[i][1], (i, wide[i], design[i])
print("checked nine anchored sprites on two screens")
PY
echo "PASS"
