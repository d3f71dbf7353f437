#!/usr/bin/env bash
# Sprites made at run time in the player: tests/fixtures/sprite_build_level holds a toolkit camera whose one rule
# maps one world unit to one screen pixel with the world origin at the bottom-left corner, a probe that builds a
# collection in pixel units from a texture and an atlas description of the resources and shows three of its sprites
# (upright, rotated in the atlas, and one with a frame of its own) at given positions and asks for a name the
# description lacks, a scene object with a sprite from texture (anchor 4), and a stored source-settings component
# of an old version. Every pixel of the screenshot is recomputed here from the images, the description text and the
# positions: the rotated sprite's texels come from its atlas region turned as the builder turns it. A tap then makes
# a sprite from a texture centred on the tap's world point, and the next screenshot shows it there. tavix-data dump
# shows the stored source settings in their stored order.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
resources="$4"
fixture="$5"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

frames=(--screen 160x120@1 --frames 10 --virtual-time --frame-clock 0.05)
run_bundle "$bundle" 120 "${frames[@]}" --screenshot "$bundle/still.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_line "SpriteBuild: 3 described, 3 shown, missing name refused, stamp below limit yes" "the probe's build"
missing="sp2dBaseSprite: the collection RuntimeAtlas has no sprite named absent; no sprite is added."
[ "$(grep -cxF -- "$missing" <<<"$output")" -eq 1 ] || fail "the missing name is not logged exactly once"
[ "$(grep -c "sp2dSpriteFromTexture: the object has no sprite; a plain sprite is added." <<<"$output")" -eq 1 ] ||
    fail "the sprite from texture did not say once that it adds a plain sprite"

# The same run again gives the same bytes.
cp "$bundle/still.png" "$bundle/first.png"
run_bundle "$bundle" 120 "${frames[@]}" --screenshot "$bundle/still.png" >/dev/null
cmp -s "$bundle/first.png" "$bundle/still.png" || fail "a second run drew another picture"

# Points from the top-left on a scale-1 screen: pixels.
cat >"$bundle/tap.txt" <<'TOUCHES'
f2 began 0 120 90
f3 ended 0 120 90
TOUCHES
run_bundle "$bundle" 120 "${frames[@]}" --touch-script "$bundle/tap.txt" --screenshot "$bundle/tapped.png"
expect_status "$status" 0 "tavix-player (a tap)"
expect_clean_log
expect_line "SpriteBuild: tap sprite at (120, 30)" "the tap's world point"

"$tool" dump "$bundle/Data/mainData" >"$bundle/dump.json" || fail "tavix-data dump of the level"

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle" <<'PY' || fail "the run-time sprites do not look as described"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, bundle = sys.argv[1:3]
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "mainData.json")))["objects"]}
resources = {o["id"]: o for o in json.load(open(os.path.join(fixture, "resources.assets.json")))["objects"]}
width, height = 160, 120
background = [round(objects["camC"]["fields"]["m_BackGroundColor"][c] * 255) for c in "rgb"]

def image(path):
    w, h, rows = load(os.path.join(fixture, path))
    return w, h, [[tuple(rows[y][4 * x:4 * x + 3]) for x in range(w)] for y in range(h)]

def read_description(text):
    """The sprites the description lists: name, region, frame, anchor, rotated (the reader's rules)."""
    sprites, listing = [], False
    name, rotated, given, region, frame = "", False, False, (0, 0, 0, 0), (0, 0, 0, 0)
    for line in text.splitlines():
        if not line:
            continue
        if not listing:
            listing = line[0] == "~"
            continue
        if line[0] == "n": name = line[2:]
        elif line[0] == "r": rotated = int(line[2:]) == 1
        elif line[0] == "s": region = tuple(int(v) for v in line.split()[1:5])
        elif line[0] == "o": frame, given = tuple(int(v) for v in line.split()[1:5]), True
        elif line[0] == "~":
            f = frame if given else ((0, 0, region[3], region[2]) if rotated else (0, 0, region[2], region[3]))
            sprites.append((name, region, f, (int(f[2] * 0.5), int(f[3] * 0.5)), rotated))
            name, rotated, given = "", False, False
    return sprites

def screen(wx, wy):
    """World point to screen pixel edges: the origin at the bottom-left corner, one unit one pixel."""
    return wx, height - wy

def layers():
    """(x0, x1, y0, y1) screen rectangles, each with the colour of a screen pixel inside it."""
    _, _, atlas = image(resources["atlas"]["image"])
    probe = objects["probe"]["fields"]
    described = {s[0]: s for s in read_description(resources["description"]["fields"]["m_Script"])}
    out = []
    for name, position in zip(probe["m_SpriteNames"], probe["m_Positions"]):
        _, (rx, ry, rw, rh), (fx, fy, fw, fh), (ax, ay), rotated = described[name]
        ox = position["x"] + fx - ax
        if rotated:
            # Shown rh wide and rw high; going right on screen walks down the atlas region, going up walks right.
            oy = position["y"] + ay - fy - rw
            x0, y1 = screen(ox, oy)
            x1, y0 = screen(ox + rh, oy + rw)
            out.append(((x0, x1, y0, y1), lambda sx, sy, x0=x0, y1=y1, rx=rx, ry=ry:
                        atlas[ry + (sx - x0)][rx + (y1 - 1 - sy)]))
        else:
            oy = position["y"] + ay - fy
            x0, y0 = screen(ox, oy)
            x1, y1 = screen(ox + rw, oy - rh)
            out.append(((x0, x1, y0, y1), lambda sx, sy, x0=x0, y0=y0, rx=rx, ry=ry:
                        atlas[ry + (sy - y0)][rx + (sx - x0)]))
    return out

def textured(path, at, anchor):
    """A whole texture with its anchor point (pixels from its top-left) on the world point."""
    w, h, pixels = image(path)
    x0, y0 = screen(at[0] - anchor[0], at[1] + anchor[1])
    return ((x0, x0 + w, y0, y0 + h), lambda sx, sy: pixels[sy - y0][sx - x0])

stamp_w, stamp_h, _ = image(objects["stamp"]["image"])
assert objects["shownS"]["fields"]["anchor"] == 4
shown_at = objects["shownT"]["fields"]["m_LocalPosition"]
# Anchor 4: the middle, truncated (10, 5) on the 21 x 11 stamp.
stamp = textured(objects["stamp"]["image"], (shown_at["x"], shown_at["y"]), (int(stamp_w * 0.5), int(stamp_h * 0.5)))

def expected(extra=()):
    picture = [[list(background) for _ in range(width)] for _ in range(height)]
    for (x0, x1, y0, y1), colour in list(layers()) + [stamp] + list(extra):
        assert 0 <= x0 < x1 <= width and 0 <= y0 < y1 <= height, (x0, x1, y0, y1)
        for sy in range(y0, y1):
            for sx in range(x0, x1):
                picture[sy][sx] = list(colour(sx, sy))
    return picture

def compare(shot, picture, what):
    w, h, rows = load(os.path.join(bundle, shot))
    assert (w, h) == (width, height), (w, h)
    bad = [(x, y, list(rows[y][4 * x:4 * x + 3]), picture[y][x]) for y in range(height) for x in range(width)
           if any(abs(g - e) > 2 for g, e in zip(rows[y][4 * x:4 * x + 3], picture[y][x]))]
    assert not bad, f"{what}: {len(bad)} pixels differ, first {bad[:4]}"

# The rotated sprite is wider than high on screen although its atlas region is higher than wide.
(rx0, rx1, ry0, ry1), _ = layers()[1]
assert rx1 - rx0 > ry1 - ry0, (rx0, rx1, ry0, ry1)
compare("still.png", expected(), "untouched")
tap_w, tap_h, _ = image(resources["tap"]["image"])
tapped = textured(resources["tap"]["image"], (120, 30), (tap_w // 2, tap_h // 2))
compare("tapped.png", expected([tapped]), "after the tap")

# The stored source settings of the old version: every field in the class's stored order, the level's values
# (its defaults spelt out as an authoring tool writes them, the data tool knowing script classes only from their
# metadata) read back unchanged.
dumped = json.load(open(os.path.join(bundle, "dump.json")))
found = []
def walk(node):
    if isinstance(node, dict):
        if "sourceVersion" in node and "maxAtlasWidth" in node:
            found.append(node)
        for value in node.values():
            walk(value)
    elif isinstance(node, list):
        for value in node:
            walk(value)
walk(dumped)
assert len(found) == 1, f"{len(found)} stored source settings in the dump"
stored = found[0]
order = ["legacyTextures", "platformLinks", "maxAtlasWidth", "atlasFormat", "maxAtlasHeight", "forceSquareAtlas",
         "maxFontAtlasSize", "spriteSources", "targetHeight", "targetOrthoSize", "globalScale", "pixelPerfectPoints",
         "pointSampling", "padAmount", "pointSamplingUpgraded", "mipmapMode", "mipmapBias", "assetPlatformIndex",
         "premultiplyOnImport", "physicsDepth", "sourceVersion", "assetName"]
assert [k for k in stored if k in order] == order, list(stored)
defaults = {"maxAtlasHeight": 1024, "maxFontAtlasSize": 1024, "targetHeight": 640, "targetOrthoSize": 10,
            "globalScale": 1, "pointSampling": 1, "padAmount": 1, "mipmapMode": 1, "assetPlatformIndex": -1,
            "premultiplyOnImport": True, "physicsDepth": 1, "pixelPerfectPoints": False, "assetName": ""}
for key, value in defaults.items():
    assert stored[key] == value, (key, stored[key], value)
assert abs(stored["mipmapBias"] - 0.1) < 1e-6, stored["mipmapBias"]
assert stored["sourceVersion"] == 1 and stored["maxAtlasWidth"] == 512, stored
source = stored["spriteSources"][0]
assert source["sourceName"] == "hero" and source["anchorIndex"] == 7, source
assert source["diceWidth"] == 64 and source["geometryMode"] == 1, source
assert all(abs(source["sourceScale"][c] - 1) < 1e-6 for c in "xyz"), source["sourceScale"]
island = source["colliderIslands"][0]
assert island["closedLoop"] is True and [(p["x"], p["y"]) for p in island["outlinePoints"]] == [(0, 0), (6, 0), (6, 4)]
print("checked", 2 * width * height, "pixels and the stored source settings")
PY
echo "PASS"
