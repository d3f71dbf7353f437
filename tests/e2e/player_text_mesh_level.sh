#!/usr/bin/env bash
# tavix-player on a level described by hand: an orthographic camera clearing to blue, and a TextMesh "AB" with its
# MeshRenderer in a static font whose glyph sheet holds two solid squares, drawn with the font's material on the
# text shader. The test lays the text out from the description's numbers (glyph rectangles and advances, the font's
# pixel scale, character size, anchor and alignment, the camera's projection) and finds, in the presented frame, the
# text colour blended over the clear colour by the shader's formula inside each glyph quad and the clear colour
# around them.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
shader="$4"
resources="$5"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/source"
cp "$fixture/mainData.json" "$fixture/glyphs.png" "$shader" "$work/source/" ||
    fail "cannot copy the description, the glyph sheet and the text shader"

bundle="$(level_bundle "$player" "$tool" "$work/source/mainData.json")" || exit 1
mv "$bundle" "$work/bundle" && bundle="$work/bundle"
cp "$resources" "$resources.resS" "$bundle/Data/" || fail "no built-in resource file at $resources"

run_bundle "$bundle" 60 --screen 160x120@1 --frames 4 --virtual-time --screenshot "$work/last.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api
expect_no_stub_slot
grep -qE "\(Filename: [^)]*(text_gui|render|shaders|textures)/" <<<"$output" &&
    fail "an error line from the text, render, shader or texture code"

E2E_DIR="$(dirname "$0")" python3 - "$work/source/mainData.json" "$work/last.png" <<'PY' ||
import json, math, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

objects = {o.get("id"): o for o in json.load(open(sys.argv[1]))["objects"]}
font = objects["font"]["fields"]
text = objects["labelText"]["fields"]
camera = objects["camC"]["fields"]
glyphs = {g["index"]: g for g in font["m_CharacterRects"]}

# The layout: each glyph's quad from the pen (x right, y down), the pen moving by the advance; alignment moves the
# line by half (centre) or all (right) of its width.
pen, quads = 0.0, []
for ch in text["m_Text"]:
    g = glyphs[ord(ch)]
    v = g["vert"]
    quads.append((pen + v["x"], -v["y"], pen + v["x"] + v["width"], -(v["y"] + v["height"])))
    pen += g["width"]
width = pen
height = font["m_LineSpacing"]  # one line at the font's own size
shift = {0: 0.0, 1: -width / 2, 2: -width}[text["m_Alignment"]]
quads = [(x0 + shift, y0, x1 + shift, y1) for x0, y0, x1, y1 in quads]

# The text mesh places the block in the rectangle (0, 0, -width, 2 height) by its anchor, adds back the alignment's
# share of the width, moves by that offset scaled, and scales the glyphs by pixel scale x character size with y
# turned up.
anchor = text["m_Anchor"]
rx, ry, rw, rh = 0.0, 0.0, -width, 2 * height
ox = [rx, rx + rw / 2, rx + rw][anchor % 3]
oy = [ry, (ry + ry + rh - height) / 2, ry + rh - height][anchor // 3]
ox += {0: 0.0, 1: width / 2, 2: width}[text["m_Alignment"]]
s = font["m_PixelScale"] * text["m_CharacterSize"]
world = [((x0 + ox) * s, (oy - y0) * s, (x1 + ox) * s, (oy - y1) * s) for x0, y0, x1, y1 in quads]

# The orthographic camera at the origin: the screen is 2 x orthographic size units tall.
screen_w, screen_h = 160, 120
ppu = screen_h / (2 * camera["orthographic size"])
def to_pixels(wx, wy):
    return screen_w / 2 + wx * ppu, screen_h / 2 - wy * ppu
boxes = []
for x0, y0, x1, y1 in world:
    (px0, py0), (px1, py1) = to_pixels(x0, y0), to_pixels(x1, y1)
    boxes.append((min(px0, px1), min(py0, py1), max(px0, px1), max(py0, py1)))

# The text shader: rgb = vertex colour, alpha = vertex alpha x glyph alpha (solid: 1), blended source-alpha over
# the clear colour.
word = text["m_Color"]["rgba"]
r, g, b, a = [(word >> k) & 255 for k in (0, 8, 16, 24)]
bg = camera["m_BackGroundColor"]
clear = tuple(round(255 * bg[c]) for c in "rgb")
alpha = a / 255.0
blended = tuple(round(src * alpha + dst * (1 - alpha)) for src, dst in zip((r, g, b), clear))

w, h, rows = load(sys.argv[2])
assert (w, h) == (screen_w, screen_h), (w, h)
def pixel(x, y):
    return tuple(rows[y][x * 4:x * 4 + 3])
def close(p, q):
    return max(abs(u - v) for u, v in zip(p, q)) <= 2
bad = []
for x0, y0, x1, y1 in boxes:
    # Inside: every pixel centre two pixels in from the edges; outside: a ring three pixels beyond them.
    for y in range(math.ceil(y0 + 2), math.floor(y1 - 2)):
        for x in range(math.ceil(x0 + 2), math.floor(x1 - 2)):
            if not close(pixel(x, y), blended):
                bad.append(("inside", x, y, pixel(x, y), blended))
def in_any(x, y, margin):
    return any(x0 - margin <= x + 0.5 <= x1 + margin and y0 - margin <= y + 0.5 <= y1 + margin
               for x0, y0, x1, y1 in boxes)
for y in range(h):
    for x in range(w):
        if not in_any(x, y, 3) and not close(pixel(x, y), clear):
            bad.append(("outside", x, y, pixel(x, y), clear))
print("glyph boxes on screen:", boxes, "text colour", blended, "clear colour", clear)
if bad:
    print("wrong pixels (first 10 of %d):" % len(bad), bad[:10])
    sys.exit(1)
PY
    fail "the presented frame does not show the glyph quads where the layout puts them"
echo "PASS"
