#!/usr/bin/env bash
# tavix-player on a level described by hand (tests/fixtures/gui_window_level): a camera clearing to a solid colour
# and the script component E2E.GUIWindowProbe, which in every OnGUI calls the native button and opens a window over
# the button's lower right part, through the GUI's internal calls, with the two styles and rectangles of its stored
# fields (each style's normal background a solid 2 x 2 texture of the level). From the description the test
# computes each rectangle (GUI pixels, y down from the top, on a 200 x 120 screen at scale 1) and colour (the clip
# shader: tint x texel, the tint white) and finds them in the presented frame, the window's background over the
# button where they overlap and the clear colour elsewhere. Inside a pushed clip a panel reaching past the clip's
# right edge shows its nine-sliced background only in the intersection, its one-pixel borders keeping the 4 x 4
# texture's corner and edge texels; a label's glyphs in the built-in font lie inside the text rectangle that the
# style measures (upper-left anchor: the label's corner and the measured size); a style drawn through the
# flag-driven draw's argument record with only its hover flag set shows its hover background. A tap in the button's uncovered part
# logs one click; a press in the button released outside it logs none. The window's function runs, given the window's ID.
set -uo pipefail
player="$1"
tool="$2"
fixture="$3"
resources="$4"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"

work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/source"
cp "$fixture/mainData.json" "$work/source/" || fail "cannot copy the description"

bundle="$(level_bundle "$player" "$tool" "$work/source/mainData.json")" || exit 1
mv "$bundle" "$work/bundle" && bundle="$work/bundle"
cp "$resources" "$resources.resS" "$bundle/Data/" || fail "no built-in resource file at $resources"

run_bundle "$bundle" 60 --screen 200x120@1 --frames 12 --virtual-time --screenshot "$work/last.png" \
    --touch-script "$script_dir/data/gui_window_taps.txt"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api
grep -q "Couldn't load default font or font material!" <<<"$output" && fail "the built-in GUI font was not found"
grep -q "GUIWindow: no styles" <<<"$output" && fail "the probe's stored styles did not load"
size="$(sed -n 's/^GUIWindow: label size \([0-9.]*\) \([0-9.]*\)$/\1 \2/p' <<<"$output" | head -1)"
[ -n "$size" ] || fail "the label's measured size was not logged"
window_id="$(python3 -c 'import json,sys; print([o for o in json.load(open(sys.argv[1]))["objects"] if o.get("id") == "probeS"][0]["fields"]["m_WindowID"])' "$work/source/mainData.json")"
grep -q "^GUIWindow: window function ran for $window_id\$" <<<"$output" ||
    fail "the window's function did not run with the window's ID $window_id"
clicks="$(grep -c "^GUIWindow: click" <<<"$output")"
[ "$clicks" -eq 1 ] || fail "the tap and the press released outside gave $clicks clicks, not one"

E2E_DIR="$script_dir" python3 - "$work/source/mainData.json" "$work/last.png" $size <<'PY' ||
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

objects = {o.get("id"): o for o in json.load(open(sys.argv[1]))["objects"]}
W, H = 200, 120
bg = objects["camC"]["fields"]["m_BackGroundColor"]
clear = tuple(round(255 * bg[c]) for c in "rgb")
probe = objects["probeS"]["fields"]

def texel(texture):
    return tuple(objects[texture]["fields"]["image data"]["bytes"][0:3])
# The clip shader: the vertex colour (white: 255) x the texel.
def shade(t):
    return tuple(round((255 / 255) * c) for c in t)
def rect(prefix):
    x, y = probe["m_" + prefix + "X"], probe["m_" + prefix + "Y"]
    return x, y, x + probe["m_" + prefix + "Width"], y + probe["m_" + prefix + "Height"]

expected = {}
def paint(r, colour):
    x0, y0, x1, y1 = r
    for y in range(y0, y1):
        for x in range(x0, x1):
            expected[(x, y)] = colour
# The button draws in its script's OnGUI; the window after it, in front.
button_texture = probe["m_ButtonStyle"]["m_Normal"]["m_Background"][1:]
window_texture = probe["m_WindowStyle"]["m_Normal"]["m_Background"][1:]
paint(rect("Button"), shade(texel(button_texture)))
paint(rect("Window"), shade(texel(window_texture)))

# The panel in the clip's space, cut to the clip; its borders of one pixel show the texture's outer texels (the
# corners 1 x 1, the edges stretched along), the middle texels fill the rest.
cx0, cy0, cx1, cy1 = rect("Clip")
px0, py0, px1, py1 = rect("Panel")
px0, py0, px1, py1 = px0 + cx0, py0 + cy0, px1 + cx0, py1 + cy0
panel = probe["m_PanelStyle"]
border = panel["m_Border"]
pf = objects[panel["m_Normal"]["m_Background"][1:]]["fields"]
pw = pf["m_Width"]
ptex = [tuple(pf["image data"]["bytes"][i:i + 3]) for i in range(0, len(pf["image data"]["bytes"]), 4)]
def panel_texel(x, y):
    tx = 0 if x < px0 + border["m_Left"] else (pw - 1 if x >= px1 - border["m_Right"] else 1)
    ty = 0 if y < py0 + border["m_Top"] else (pw - 1 if y >= py1 - border["m_Bottom"] else 1)
    return shade(ptex[ty * pw + tx])
for y in range(max(py0, cy0), min(py1, cy1)):
    for x in range(max(px0, cx0), min(px1, cx1)):
        expected[(x, y)] = panel_texel(x, y)
corner_colour = shade(ptex[0])
# Hovered only: neither active, on nor focused, whose backgrounds differ.
hover = probe["m_HoverStyle"]
paint(rect("Hover"), shade(texel(hover["m_Hover"]["m_Background"][1:])))

w, h, rows = load(sys.argv[2])
assert (w, h) == (W, H), (w, h)
def pixel(x, y):
    return tuple(rows[y][x * 4:x * 4 + 3])
def close(p, q):
    return max(abs(a - b) for a, b in zip(p, q)) <= 2
# The label: upper-left anchored, so its text rectangle is its corner and the measured size; glyph pixels may only
# differ from the clear colour inside it, and some must.
lx, ly = probe["m_LabelX"], probe["m_LabelY"]
tw, th = float(sys.argv[3]), float(sys.argv[4])
def in_text(x, y):
    return lx <= x < lx + tw and ly <= y < ly + th
glyph_pixels = 0
bad = []
for y in range(H):
    for x in range(W):
        want = expected.get((x, y), clear)
        if close(pixel(x, y), want):
            continue
        if (x, y) not in expected and in_text(x, y):
            glyph_pixels += 1
            continue
        bad.append((x, y, pixel(x, y), want))
if glyph_pixels < 10:
    bad.append(("glyph pixels inside the text rectangle", glyph_pixels))
# Both visible corners of the panel are the texture's corner texel, unstretched.
for corner in [(px0, py0), (px0, py1 - 1)]:
    if not close(pixel(*corner), corner_colour):
        bad.append(("corner", corner, pixel(*corner), corner_colour))
print("button", rect("Button"), "window", rect("Window"), "panel", (px0, py0, px1, py1), "clip", rect("Clip"),
      "hover", rect("Hover"), "text", (lx, ly, tw, th), "glyph pixels", glyph_pixels, "clear", clear)
if bad:
    print("wrong pixels (first 10 of %d):" % len(bad), bad[:10])
    sys.exit(1)
PY
    fail "the presented frame does not show the button and the window where their numbers put them"
echo "PASS"
