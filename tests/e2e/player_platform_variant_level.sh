#!/usr/bin/env bash
# Asset-platform variants in the player: tests/fixtures/platform_variant_level describes in resources.json a stub
# collection (a red image, and a green one twice its size for the second platform) and a stub font (DejaVu Sans at 16
# pixels) in tavix-data's platform-variant form: the tool builds each variant, its resource holder named by its key and
# the toolkit settings' index entry, and mainData's resource map names the holders. The level holds two plain sprites
# and two texts on the stubs under the toolkit camera (a 480 x 320 design area fitted inside the screen). The first
# level's probe picks the first platform on a screen under 640 pixels high and the second from there, then loads the
# level: on 480x320@1 every sprite's rectangle shows the low (red) image, on 480x320@2 (960 x 640 pixels) the high
# (green) one, each where the camera's extents put it (pixels per unit: the screen's pixel height / 320), and a ring
# just outside shows the clear colour; every text's ink lies inside the glyph quads worked out from the stored glyph
# table of the platform's variant (read with tavix-data dump through the stub's key, the index and the holder) and the
# layout rules, every quad with ink holds some, and the rest is background. A tap makes the probe switch the platform,
# forget both stubs' variants and rebuild: the next screenshot shows the other variants.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
tool="$5"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

for density in 1 2; do
    run_bundle "$bundle" 120 --screen "480x320@$density" --frames 3 --virtual-time --frame-clock 0.05 \
        --screenshot "$bundle/still$density.png"
    expect_status "$status" 0 "tavix-player on 480x320@$density"
    expect_clean_log
    grep -q "sp2d" <<<"$output" && fail "a toolkit error line on 480x320@$density"
done
# Points from the top-left: a tap on the scale-1 screen's centre on frame 2.
cat >"$bundle/tap.txt" <<'TOUCHES'
f2 began 0 240 160
f3 ended 0 240 160
TOUCHES
run_bundle "$bundle" 120 --screen "480x320@1" --frames 5 --virtual-time --frame-clock 0.05 \
    --touch-script "$bundle/tap.txt" --screenshot "$bundle/tapped1.png"
# The sprites woke on the platform the first level chose; the tap switched it.
expect_status "$status" 0 "tavix-player with a tap"
expect_clean_log
expect_line "PlatformVariantProbe: platform 1x" "the platform picked by the screen's height"
expect_line "PlatformVariantProbe: platform 2x" "the platform switched by the tap"

"$tool" dump "$data/resources.assets" >"$bundle/resources-dump.json" || fail "the resources do not dump"
E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle" "$data" <<'PY' || fail "the sprites and texts do not show the current platform's variants"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, bundle, data = sys.argv[1:4]
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "level0.json")))["objects"]}
camera = objects["camC"]["fields"]
background = [round(camera["m_BackGroundColor"][c] * 255) for c in "rgb"]
# The toolkit camera fits its design area inside the screen (here exactly: 480 x 320 points), one unit a point, the
# origin at the area's lower-left corner.
toolkit = objects["camS"]["fields"]
rule = toolkit["resolutionRules"][0]
assert rule["scaleMode"] == 3 and rule["placement"] == 1 and toolkit["zoomFactor"] == 1
native_w, native_h = toolkit["nativeWidth"], toolkit["nativeHeight"]

def mapping(width, height):
    """Pixels per unit and the screen pixel of world point (wx, wy), from the top-left."""
    ppu = min(width / native_w, height / native_h)
    left, bottom = (width - native_w * ppu) / 2, (height - native_h * ppu) / 2
    return ppu, lambda wx, wy: (left + wx * ppu, height - bottom - wy * ppu)
colours = {}
for variant in ("low", "high"):
    w, h, rows = load(os.path.join(fixture, "images", variant + ".png"))
    colours[variant] = (w, h, list(rows[0][0:3]))
assert colours["low"][2] != colours["high"][2]
assert colours["high"][:2] == (2 * colours["low"][0], 2 * colours["low"][1])
sprites = [objects[name + "T"]["fields"]["m_LocalPosition"] for name in ("left", "right")]

def check(shot, variant):
    width, height, rows = load(os.path.join(bundle, shot))
    ppu, px = mapping(width, height)
    def at(wx, wy):
        x, y = (int(v) for v in px(wx, wy))
        return list(rows[y][4 * x:4 * x + 3])
    # Both variants cover the base image's units: the high image is twice as large at half a unit a pixel.
    w, h, colour = colours["low"][0], colours["low"][1], colours[variant][2]
    for p in sprites:
        # The image is centred on its anchor (whole pixels): x from p.x - w/2 to p.x + w/2, y likewise.
        left, right, bottom, top = p["x"] - w // 2, p["x"] + w - w // 2, p["y"] - h // 2, p["y"] + h - h // 2
        for wx in (left + 0.5, (left + right) / 2, right - 0.5):
            for wy in (bottom + 0.5, (bottom + top) / 2, top - 0.5):
                assert at(wx, wy) == colour, (shot, variant, p, wx, wy, at(wx, wy), colour)
        for wx, wy in ((left - 2, (bottom + top) / 2), (right + 2, (bottom + top) / 2),
                       ((left + right) / 2, bottom - 2), ((left + right) / 2, top + 2)):
            assert at(wx, wy) == background, (shot, variant, p, wx, wy, at(wx, wy))

# The font variants as the run time reaches them: the stub's key, the settings' index entry, the holder's object.
stored = {o["pathID"]: o for o in json.load(open(os.path.join(bundle, "resources-dump.json")))["objects"]}
by_name = {o["fields"].get("m_Name"): o for o in stored.values() if isinstance(o.get("fields"), dict)}
index = by_name["sp2dToolkitSettings"]["fields"]["resourceIndex"]
font_ref = objects["probe"]["fields"]["m_FontStub"]
stub = stored[font_ref["pathID"]]["fields"]
assert stub["hasPlatformVariants"] and stub["platformNames"] == ["1x", "2x"], stub["platformNames"]
fonts = {}
for name, key in zip(stub["platformNames"], stub["platformAssetKeys"]):
    entry = next(e for e in index if e["assetKey"] == key)
    held = by_name[entry["resourceName"]]["fields"]["heldObject"]
    assert held["file"] == 0
    fonts[name] = stored[held["pathID"]]["fields"]
texts = [o for o in objects.values() if o["class"] == "MonoBehaviour" and "settings" in o["fields"]]
assert len(texts) == 2

def quads(font):
    """World rectangles (x0, y0, x1, y1) of every inked glyph: upper-left anchor, one line, kerning."""
    table = font["glyphs"]
    def glyph(c): return table[c] if c < len(table) else table[0]
    pairs = {}
    for p in font["kerningPairs"]:
        pairs.setdefault((p["first"], p["second"]), p["amount"])
    out = []
    for t in texts:
        s = t["fields"]["settings"]
        assert s["anchor"] == 0 and not s["inlineStyling"] and s["scale"]["x"] == 1 and "\n" not in s["text"]
        pos = objects[t["fields"]["m_GameObject"][1:] + "T"]["fields"]["m_LocalPosition"]
        pen, y = 0.0, pos["y"] - font["lineHeight"]
        for i, c in enumerate(s["text"]):
            g = glyph(ord(c))
            q0, q1 = g["quadCorner0"], g["quadCorner1"]
            if q1["x"] > q0["x"]:
                out.append((pos["x"] + pen + q0["x"], y + q1["y"], pos["x"] + pen + q1["x"], y + q0["y"], c))
            pen += g["advance"] + s["spacing"]
            if i + 1 < len(s["text"]) and s["kerning"]:
                pen += pairs.get((ord(c), ord(s["text"][i + 1])), 0)
    return out

def sheet_alpha(font):
    """The font's sheet: width, height and alpha(x, y) from the top-left."""
    material = stored[font["material"]["pathID"]]["fields"]
    slot = next(e for e in material["m_SavedProperties"]["m_TexEnvs"] if e["first"]["name"] == "_MainTex")
    texture = stored[slot["second"]["m_Texture"]["pathID"]]["fields"]
    w, h, part = texture["m_Width"], texture["m_Height"], texture["image data"]
    raw = open(os.path.join(data, part["file"]), "rb").read()[part["offset"]:part["offset"] + part["size"]]
    return w, h, lambda x, y: raw[((h - 1 - y) * w + x) * 4 + 3]

def check_text(shot, platform, exact):
    """Every ink pixel off the sprites lies in a glyph quad, and every quad has ink; exact: the screen draws the
    variant a texel a pixel, so each quad's pixels are its sheet texels' coverage of white blended, quad after quad
    (kerned quads overlap), over the background."""
    width, height, rows = load(os.path.join(bundle, shot))
    ppu, px = mapping(width, height)
    boxes = []
    font = fonts[platform]
    sheet_w, sheet_h, alpha = sheet_alpha(font)
    table = font["glyphs"]
    expected = {}
    for (x0, y0, x1, y1, c) in quads(font):
        (l, t), (r, b) = px(x0, y1), px(x1, y0)
        boxes.append((l, t, r, b, c))
        if not exact:
            continue
        assert all(v == int(v) for v in (l, t, r, b)), (shot, c, "quads on whole pixels", l, t, r, b)
        g = table[ord(c)]
        sx, sy = round(g["uvCorner0"]["x"] * sheet_w), round((1 - g["uvCorner0"]["y"]) * sheet_h)
        for row in range(int(t), int(b)):
            for col in range(int(l), int(r)):
                a = alpha(sx + col - int(l), sy + row - int(t)) / 255
                under = expected.get((col, row), background)
                expected[(col, row)] = [k * (1 - a) + 255 * a for k in under]
    for (col, row), want in expected.items():
        got = list(rows[row][4 * col:4 * col + 3])
        assert all(abs(p - q) <= 3 for p, q in zip(got, want)), (shot, col, row, got, want)
    # The sprites' rectangles in pixels, a pixel wider each way.
    w, h, _ = colours["low"]
    sprite_boxes = []
    for p in sprites:
        (l, t), (r, b) = px(p["x"] - w // 2, p["y"] + h - h // 2), px(p["x"] + w - w // 2, p["y"] - h // 2)
        sprite_boxes.append((l - 1, t - 1, r + 1, b + 1))
    inside = lambda x, y, box, m: box[0] - m <= x < box[2] + m and box[1] - m <= y < box[3] + m
    inked = set()
    for y in range(height):
        for x in range(width):
            pixel = list(rows[y][4 * x:4 * x + 3])
            if all(abs(a - b) <= 6 for a, b in zip(pixel, background)):
                continue
            if any(inside(x, y, box, 0) for box in sprite_boxes):
                continue
            hits = [k for k, box in enumerate(boxes) if inside(x, y, box, 1)]
            assert hits, (shot, "ink outside every glyph quad", x, y, pixel)
            if min(pixel) >= 200:
                inked.update(hits)
    lacking = [boxes[k][4] for k in range(len(boxes)) if k not in inked]
    assert not lacking, (shot, "glyph quads without ink", lacking)
    return len(boxes)

check("still1.png", "low")
check("still2.png", "high")
check("tapped1.png", "high")
drawn = [check_text("still1.png", "1x", True), check_text("still2.png", "2x", True),
         check_text("tapped1.png", "2x", False)]
# Every character but the spaces has ink.
assert drawn == [sum(len(t["fields"]["settings"]["text"].replace(" ", "")) for t in texts)] * 3, drawn
# The tap changed the texts' variant: the 2x sheet drawn half size is not the 1x sheet.
_, _, before = load(os.path.join(bundle, "still1.png"))
_, _, after = load(os.path.join(bundle, "tapped1.png"))
assert before != after, "the tapped screen shows the same texts and sprites"
print("both screens and the tap show their variants; the texts' ink lies in", drawn, "glyph quads")
PY
echo "PASS"
