#!/usr/bin/env bash
# Toolkit sprites in the player: tests/fixtures/sprite_collection_level holds a collection that tavix-data builds
# from three images (one opaque with a box collider, one trimmed of its clear margins, one half transparent) and a
# premultiplied collection of the third; four plain sprites (tinted, scaled by (-2, 1, 1), trimmed, premultiplied)
# under an orthographic camera that maps one unit to one pixel. Every pixel of the screenshot is recomputed here from
# the images and the description: inside each sprite's rectangle the image's pixel times the tint, blended as the
# sprite shaders blend; elsewhere, the trimmed margins included, the clear colour. A tap beside every sprite hits
# nothing and changes nothing; a tap on the tinted sprite hits its box collider through the probe's ray cast, the
# probe switches it to the trimmed sprite by name and logs its index and vertex count, and the screenshot shows it.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

frames=(--screen 160x120@1 --frames 10 --virtual-time --frame-clock 0.05)
run_bundle "$bundle" 120 "${frames[@]}" --screenshot "$bundle/still.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "sp2d" <<<"$output" && fail "a toolkit error line"
# Shader.Find reaches both sprite shaders by the names the toolkit gives them.
expect_line "SpriteShader: Sprites/Default found" "Shader.Find"
expect_line "SpriteShader: Sprites/Premultiplied found" "Shader.Find"

# Points from the top-left on a scale-1 screen: pixels.
cat >"$bundle/beside.txt" <<'TOUCHES'
f2 began 0 140 10
f3 ended 0 140 10
TOUCHES
run_bundle "$bundle" 120 "${frames[@]}" --touch-script "$bundle/beside.txt" --screenshot "$bundle/beside.png"
expect_status "$status" 0 "tavix-player (a tap beside the sprites)"
expect_line "SpriteTap: nothing at (140, 110)" "the tap beside every sprite"
grep -q "SpriteTap: hit" <<<"$output" && fail "the tap beside every sprite hit one"
cmp -s "$bundle/still.png" "$bundle/beside.png" || fail "the tap beside every sprite changed the picture"

cat >"$bundle/tap.txt" <<'TOUCHES'
f2 began 0 140 10
f3 ended 0 140 10
f5 began 0 24 31
f6 ended 0 24 31
TOUCHES
run_bundle "$bundle" 120 "${frames[@]}" --touch-script "$bundle/tap.txt" --screenshot "$bundle/tapped.png"
expect_status "$status" 0 "tavix-player (a tap on the tinted sprite)"
expect_clean_log

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle" "$output" <<'PY' || fail "the sprites do not look as described"
import json, os, re, struct, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, bundle, log = sys.argv[1:4]
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"]}
def f32(x): return struct.unpack("f", struct.pack("f", x))[0]

camera = objects["camC"]["fields"]
width, height = 160, 120
assert camera["orthographic size"] * 2 == height, "one unit is one pixel only at orthographic size 60"
background = [round(camera["m_BackGroundColor"][c] * 255) for c in "rgb"]

def image(path):
    w, h, rows = load(os.path.join(fixture, path))
    return w, h, [[tuple(rows[y][4 * x:4 * x + 4]) for x in range(w)] for y in range(h)]

def record(form, name):
    """The drawn rectangle of the named sprite, in pixels of its image, and its anchor."""
    entry = next(s for s in form["sprites"] if s["name"] == name)
    w, h, pixels = image(entry["image"])
    left, top, right, bottom = 0, 0, w, h
    if entry.get("trim"):
        xs = [x for y in range(h) for x in range(w) if pixels[y][x][3]]
        ys = [y for y in range(h) for x in range(w) if pixels[y][x][3]]
        left, top, right, bottom = min(xs), min(ys), max(xs) + 1, max(ys) + 1
    anchor = entry.get("anchor", 4)
    if isinstance(anchor, list):
        ax, ay = anchor
    else:
        column, row = anchor % 3, anchor // 3
        ax = [0, int(w * 0.5), w][column]
        ay = [h, int(h * 0.5), 0][row]
    return {"pixels": pixels, "rect": (left, top, right, bottom), "anchor": (ax, ay), "full": (w, h),
            "index": [s["name"] for s in form["sprites"]].index(name)}

def sprite_layer(sprite_id, shown):
    """(x0, x1, y0, y1) on screen, and the colour function of a screen pixel inside."""
    fields = objects[sprite_id + "S"]["fields"]
    position = objects[sprite_id + "T"]["fields"]["m_LocalPosition"]
    collection = objects[fields["sourceCollection"][1:]]
    form = collection["spriteCollection"]
    names = [s["name"] for s in form["sprites"]]
    r = record(form, names[fields["spriteIndex"]] if shown is None else shown)
    scale, tint = fields["spriteScale"], fields["tint"]
    premultiplied = form.get("premultipliedAlpha", False)
    left, top, right, bottom = r["rect"]
    ax, ay = r["anchor"]
    # The quad in world units, then on screen (y down from the top, the camera at the origin).
    wx = sorted(position["x"] + scale["x"] * (v - ax) for v in (left, right))
    wy = sorted(position["y"] + scale["y"] * (ay - v) for v in (top, bottom))
    box = (int(wx[0] + width / 2), int(wx[1] + width / 2), int(height / 2 - wy[1]), int(height / 2 - wy[0]))
    t = [f32(tint[c]) for c in "rgba"]
    if premultiplied:
        t = [t[0] * t[3], t[1] * t[3], t[2] * t[3], t[3]]
    vertex = [int(min(max(v, 0), 1) * 255) / 255 for v in t]
    def colour(sx, sy, below):
        lx = (sx + 0.5 - width / 2 - position["x"]) / scale["x"]
        ly = (height / 2 - (sy + 0.5) - position["y"]) / scale["y"]
        px, py = int(lx + ax + 1000) - 1000, int(ay - ly + 1000) - 1000
        texel = list(r["pixels"][py][px])
        if premultiplied:
            texel = [(texel[c] * texel[3] + 127) // 255 for c in range(3)] + [texel[3]]
        src = [texel[c] / 255 * vertex[c] for c in range(4)]
        if premultiplied:
            return [round((src[c] + below[c] / 255 * (1 - src[3])) * 255) for c in range(3)]
        return [round((src[c] * src[3] + below[c] / 255 * (1 - src[3])) * 255) for c in range(3)]
    return box, colour, r

def expected(tinted_shows=None):
    picture = [[list(background) for _ in range(width)] for _ in range(height)]
    for sprite_id in ("tinted", "mirrored", "trimmed", "premultiplied"):
        box, colour, _ = sprite_layer(sprite_id, tinted_shows if sprite_id == "tinted" else None)
        x0, x1, y0, y1 = box
        for sy in range(max(y0, 0), min(y1, height)):
            for sx in range(max(x0, 0), min(x1, width)):
                picture[sy][sx] = colour(sx, sy, picture[sy][sx])
    return picture

def compare(shot, picture, what):
    w, h, rows = load(os.path.join(bundle, shot))
    assert (w, h) == (width, height), (w, h)
    bad = []
    for y in range(height):
        for x in range(width):
            got = list(rows[y][4 * x:4 * x + 3])
            if any(abs(g - e) > 2 for g, e in zip(got, picture[y][x])):
                bad.append((x, y, got, picture[y][x]))
    assert not bad, f"{what}: {len(bad)} pixels differ, first {bad[:4]}"

# The mirrored sprite lies on the other side of its origin, so a quad left unmirrored would not match.
box, _, _ = sprite_layer("mirrored", None)
assert box[0] < width / 2 + objects["mirroredT"]["fields"]["m_LocalPosition"]["x"] - 8, box
# The trimmed sprite's clear margins: its untrimmed rectangle is larger than what it draws.
_, _, trimmed = sprite_layer("trimmed", None)
assert trimmed["rect"] != (0, 0) + trimmed["full"], trimmed["rect"]
compare("still.png", expected(), "untouched")

switch_to = objects["probe"]["fields"]["m_SwitchTo"]
shown = record(objects["things"]["spriteCollection"], switch_to)
m = re.search(r"^SpriteTap: hit Tinted at \(24, 89\) switched index (\d+) vertices (\d+)$", log, re.M)
assert m, "no hit line for the tinted sprite"
assert int(m.group(1)) == shown["index"], (m.group(1), shown["index"])
assert int(m.group(2)) == 4, m.group(2)
compare("tapped.png", expected(switch_to), "after the tap")
print("checked", width * height, "pixels in two screenshots")
PY
echo "PASS"
