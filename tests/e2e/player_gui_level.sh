#!/usr/bin/env bash
# tavix-player on a level described by hand (tests/fixtures/gui_level): a camera clearing to a solid colour with a
# GUI layer; Front, a GUI texture on an 8 x 8 texture whose 2-texel ring differs from its middle, drawn with 2-pixel
# borders at local z 1; Back, a GUI texture on a plain texture behind it at z 0, overlapping it; Label, a GUI text
# "AB" in a static font of solid glyph squares. From the description's numbers the test computes each element's
# rectangle (position x screen + pixel inset; the text's top-left corner at the position, pixel-correct) and colour
# (the GUI texture shader: 2 x tint x texel; the text shader: the text colour where the glyph is solid) and finds
# them in the presented frame, the clear colour elsewhere. A tap where Front lies over Back reaches Front's
# E2E.PointerProbe (press, click, release, once) and nothing reaches Back's.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
shader="$4"
resources="$5"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"

work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/source"
cp "$fixture/mainData.json" "$fixture/glyphs.png" "$shader" "$work/source/" ||
    fail "cannot copy the description, the glyph sheet and the text shader"

bundle="$(level_bundle "$player" "$tool" "$work/source/mainData.json")" || exit 1
mv "$bundle" "$work/bundle" && bundle="$work/bundle"
cp "$resources" "$resources.resS" "$bundle/Data/" || fail "no built-in resource file at $resources"

run_bundle "$bundle" 60 --screen 160x120@1 --frames 6 --virtual-time --screenshot "$work/last.png" \
    --touch-script "$script_dir/data/gui_taps.txt"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api
grep -qE "\(Filename: [^)]*(text_gui|render|shaders|textures)/" <<<"$output" &&
    fail "an error line from the text, GUI, render, shader or texture code"
pointer="$(grep "^Pointer: " <<<"$output")"
[ "$pointer" == "$(printf 'Pointer: Front OnPointerPress\nPointer: Front OnPointerClick\nPointer: Front OnPointerRelease')" ] ||
    fail "the tap on Front over Back gave: $pointer"

E2E_DIR="$script_dir" python3 - "$work/source/mainData.json" "$work/last.png" <<'PY' ||
import json, math, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

objects = {o.get("id"): o for o in json.load(open(sys.argv[1]))["objects"]}
W, H = 160, 120
bg = objects["camC"]["fields"]["m_BackGroundColor"]
clear = tuple(round(255 * bg[c]) for c in "rgb")

def texels(texture):
    f = objects[texture]["fields"]
    data = f["image data"]["bytes"]
    return f["m_Width"], f["m_Height"], [tuple(data[i:i + 3]) for i in range(0, len(data), 4)]

# A GUI texture's rectangle in pixels (y up): the position x screen size + the inset; the default tint 0.5 packs to
# 128, and the shader draws 2 x tint x texel.
def gui_rect(texture):
    f = objects[texture]["fields"]
    p = objects[texture.replace("Tex", "T")]["fields"]["m_LocalPosition"]
    inset = f["m_PixelInset"]
    x0 = W * p["x"] + inset["x"]
    y0 = H * p["y"] + inset["y"]
    return x0, y0, x0 + inset["width"], y0 + inset["height"]
def shade(texel):
    return tuple(min(255, round(c * 2 * 128 / 255)) for c in texel)

expected = {}   # (x, row from top) -> colour; later entries (drawn later) win
def paint(rect, colour_at):
    x0, y0, x1, y1 = rect
    for y in range(math.ceil(y0), math.ceil(y1)):
        for x in range(math.ceil(x0), math.ceil(x1)):
            c = colour_at(x, y)
            if c is not None:
                expected[(x, H - 1 - y)] = c

# Back (z 0) first: a plain texture.
bw, bh, btex = texels("backImage")
paint(gui_rect("backTex"), lambda x, y: shade(btex[0]))
# Front (z 1): the borders stay 2 pixels wide and show the texture's 2-texel ring; the middle stretches the middle
# texels.
fw, fh, ftex = texels("frontImage")
ff = objects["frontTex"]["fields"]
fx0, fy0, fx1, fy1 = gui_rect("frontTex")
ring, middle = shade(ftex[0]), shade(ftex[3 * fw + 3])
def front_colour(x, y):
    cx, cy = x + 0.5, y + 0.5
    in_left = cx < fx0 + ff["m_LeftBorder"]
    in_right = cx > fx1 - ff["m_RightBorder"]
    in_bottom = cy < fy0 + ff["m_BottomBorder"]
    in_top = cy > fy1 - ff["m_TopBorder"]
    return ring if (in_left or in_right or in_bottom or in_top) else middle
paint((fx0, fy0, fx1, fy1), front_colour)

# Label: pixel-correct, upper-left anchor: the text's top-left corner at floor(position x screen + 0.5); each glyph
# square 8 x 8 from its pen, the pen moving by its advance. The text shader: the text colour where the glyph is solid.
font = objects["font"]["fields"]
label = objects["labelText"]["fields"]
lp = objects["labelT"]["fields"]["m_LocalPosition"]
px, py = math.floor(lp["x"] * W + 0.5), math.floor(lp["y"] * H + 0.5)
word = label["m_Color"]["rgba"]
text_colour = tuple((word >> k) & 255 for k in (0, 8, 16))
glyphs = {g["index"]: g for g in font["m_CharacterRects"]}
pen, glyph_boxes = 0.0, []
for ch in label["m_Text"]:
    g = glyphs[ord(ch)]
    v = g["vert"]
    glyph_boxes.append((px + pen + v["x"], py + v["y"] + v["height"], px + pen + v["x"] + v["width"], py + v["y"]))
    pen += g["width"]
for box in glyph_boxes:
    paint(box, lambda x, y: text_colour)

w, h, rows = load(sys.argv[2])
assert (w, h) == (W, H), (w, h)
def pixel(x, y):
    return tuple(rows[y][x * 4:x * 4 + 3])
def close(p, q):
    return max(abs(a - b) for a, b in zip(p, q)) <= 2
# Every rectangle lies on whole pixels and every texture is point-sampled: each pixel is checked, edges too.
bad = [(x, y, pixel(x, y), expected.get((x, y), clear)) for y in range(H) for x in range(W)
       if not close(pixel(x, y), expected.get((x, y), clear))]
# The corner texels of the ring are there unstretched: Front's bottom-left 2 x 2 pixel corner is the ring colour.
corner = [pixel(math.ceil(fx0) + i, H - 1 - (math.ceil(fy0) + j)) for i in (0, 1) for j in (0, 1)]
if not all(close(c, ring) for c in corner):
    bad.append(("corner", corner, ring))
print("front", (fx0, fy0, fx1, fy1), "ring", ring, "middle", middle, "glyphs", glyph_boxes, "clear", clear)
if bad:
    print("wrong pixels (first 10 of %d):" % len(bad), bad[:10])
    sys.exit(1)
PY
    fail "the presented frame does not show the GUI elements where their numbers put them"
echo "PASS"
