#!/usr/bin/env bash
# tavix-player on a level described by hand (tests/fixtures/gui_layout_level): a camera clearing to a solid colour
# and the script component E2E.GUILayoutProbe, which draws with a skin of its own stored in the level (styles with
# known paddings, margins, fixed sizes and solid 2 x 2 backgrounds): a window laid out automatically with a column
# of two buttons, a horizontal slider at an explicit rectangle, and a fixed area holding a scroll area with a column
# of four buttons taller than it. From the description the test works out, by the layout rules, where each button
# lies (GUI pixels, y down from the top, on a 200 x 120 screen at scale 1) and finds its background there; a tap
# on the window's second button logs its click; a drag along the slider logs the value the slider's rule gives for
# the drag's end; a drag of the scroll bar's thumb moves the scrolled buttons by the amount the bar's rule gives.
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

touches="$script_dir/data/gui_layout_touches.txt"
run_bundle "$bundle" 60 --screen 200x120@1 --frames 16 --virtual-time --screenshot "$work/last.png" \
    --touch-script "$touches"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api
grep -q "GUILayout: no skin" <<<"$output" && fail "the probe's stored skin did not load"
clicks="$(grep -c "^GUILayout: click B" <<<"$output")"
[ "$clicks" -eq 1 ] || fail "the tap on the window's second button gave $clicks clicks, not one"
slider="$(sed -n 's/^GUILayout: slider \([-0-9.]*\)$/\1/p' <<<"$output" | tail -1)"
scroll="$(sed -n 's/^GUILayout: scroll \([-0-9.]*\) \([-0-9.]*\)$/\1 \2/p' <<<"$output" | tail -1)"
[ -n "$slider" ] || fail "the slider's value was not logged"
[ -n "$scroll" ] || fail "the scroll position was not logged"

E2E_DIR="$script_dir" python3 - "$work/source/mainData.json" "$work/last.png" "$touches" "$slider" $scroll <<'PY' ||
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

objects = {o.get("id"): o for o in json.load(open(sys.argv[1]))["objects"]}
W, H = 200, 120
probe = objects["probeS"]["fields"]
skin = objects["skin"]["fields"]
bg = objects["camC"]["fields"]["m_BackGroundColor"]
clear = tuple(round(255 * bg[c]) for c in "rgb")
touches = [line.split() for line in open(sys.argv[3]) if line.strip() and not line.startswith("#")]
logged_slider = float(sys.argv[4])
logged_scroll = (float(sys.argv[5]), float(sys.argv[6]))

def side(style, offset, name):
    return skin[style][offset]["m_" + name]
# The clip shader draws the tint (the white GUI colour, 255) times the texel.
def shade(style):
    texture = skin[style]["m_Normal"]["m_Background"][1:]
    return tuple(round((255 / 255) * c) for c in objects[texture]["fields"]["image data"]["bytes"][0:3])
def rect(r):
    return r["x"], r["y"], r["width"], r["height"]

button = "m_Button"
bw, bh = skin[button]["m_FixedWidth"], skin[button]["m_FixedHeight"]
gap = lambda a, b: max(side(button, "m_Margin", a), side(button, "m_Margin", b))

# The window: a column of two buttons in the window style. Styled groups take the larger of their padding and the
# children's outer margins; neighbours collapse their margins. The window's minimum wins over the rect asked for.
wx, wy, _, _ = rect(probe["m_WindowRect"])
pad = lambda name: max(side("m_Window", "m_Padding", name), side(button, "m_Margin", name))
window_buttons = [(wx + pad("Left"), wy + pad("Top") + i * (bh + gap("Bottom", "Top")), bw, bh) for i in range(2)]

# The slider: (trough - thumb) / (end - start) pixels per unit; the drag moves the value by its distance over that.
sx, sy, sw, sh = rect(probe["m_SliderRect"])
thumb_w = skin["m_HSliderThumb"]["m_FixedWidth"]
ppu = (sw - thumb_w) / (probe["m_SliderEnd"] - probe["m_SliderStart"])
presses = [t for t in touches if t[1] == "began"]
releases = [t for t in touches if t[1] == "ended"]
slider_press, slider_release = float(presses[1][3]), float(releases[1][3])
slider_value = min(max(probe["m_SliderValue"] + (slider_release - slider_press) / ppu, probe["m_SliderStart"]),
                   probe["m_SliderEnd"])

# The scroll area fills its fixed area; its content is a styled column (the scroll-view style, no padding) of four
# buttons, taller than the area, so a vertical bar takes its fixed width at the right; the bar's trough lies between
# its two step buttons and maps the content height onto its length, the thumb as long as the visible part.
ax, ay, aw, ah = rect(probe["m_AreaRect"])
content_h = 4 * bh + 3 * gap("Bottom", "Top") + side(button, "m_Margin", "Top") + side(button, "m_Margin", "Bottom")
trough = ah - skin["m_VScrollbarUp"]["m_FixedHeight"] - skin["m_VScrollbarDown"]["m_FixedHeight"]
bar_ppu = trough / content_h
bar_press, bar_release = float(presses[2][4]), float(releases[2][4])
scroll_y = min(max((bar_release - bar_press) / bar_ppu, 0), content_h - ah)
clip_w = aw - skin["m_VScrollbar"]["m_FixedWidth"]
scroll_buttons = [(ax + side(button, "m_Margin", "Left"),
                   ay + side(button, "m_Margin", "Top") + i * (bh + gap("Bottom", "Top")) - round(scroll_y), bw, bh)
                  for i in range(4)]

bad = []
if abs(logged_slider - slider_value) > 1e-3:
    bad.append(("slider value", logged_slider, slider_value))
if abs(logged_scroll[1] - scroll_y) > 1e-3 or logged_scroll[0] != 0:
    bad.append(("scroll position", logged_scroll, (0, scroll_y)))

w, h, rows = load(sys.argv[2])
assert (w, h) == (W, H), (w, h)
def pixel(x, y):
    return tuple(rows[y][x * 4:x * 4 + 3])
def close(p, q):
    return max(abs(a - b) for a, b in zip(p, q)) <= 2
# Each button's background inside its rectangle (2 pixels in from each edge, right of its label, which the style
# draws at the upper left), cut to its clip; the pixels just
# outside a window button's sides show the window, those outside a scrolled button's sides the clear colour.
def check(r, clip, colour, around):
    x, y, bw_, bh_ = r
    cx0, cy0, cx1, cy1 = clip
    seen = 0
    for py in range(max(int(y) + 2, cy0), min(int(y + bh_) - 2, cy1)):
        for px in (int(x + bw_ / 2), int(x + bw_) - 3):
            seen += 1
            if not close(pixel(px, py), colour):
                bad.append(("inside", r, (px, py), pixel(px, py), colour))
        for px in (int(x) - 2, int(x + bw_) + 1):
            if not close(pixel(px, py), around):
                bad.append(("beside", r, (px, py), pixel(px, py), around))
    return seen
screen = (0, 0, W, H)
for r in window_buttons:
    if check(r, screen, shade(button), shade("m_Window")) == 0:
        bad.append(("window button not checked", r))
area_clip = (ax, ay, ax + clip_w, ay + ah)
visible = 0
for r in scroll_buttons:
    if r[1] + r[3] - 2 <= ay:
        # Scrolled out above the area: the clear colour where it was before the scroll.
        for py in range(max(int(r[1] + scroll_y) + 2, ay), min(int(r[1] + r[3]), ay + ah)):
            if close(pixel(int(r[0] + bw / 2), py), shade(button)):
                bad.append(("scrolled-out button still drawn", r, py))
        continue
    visible += check(r, area_clip, shade(button), clear) > 0
if visible < 2:
    bad.append(("visible scrolled buttons", visible))
# The slider's thumb at the logged value.
thumb_x = sx + ppu * (slider_value - probe["m_SliderStart"])
for px in (int(thumb_x) + 2, int(thumb_x + thumb_w) - 3):
    if not close(pixel(px, int(sy + sh / 2)), shade("m_HSliderThumb")):
        bad.append(("slider thumb", px, pixel(px, int(sy + sh / 2))))
print("window buttons", window_buttons, "scroll buttons", scroll_buttons, "slider", slider_value, "scroll", scroll_y)
if bad:
    print("wrong (first 10 of %d):" % len(bad), bad[:10])
    sys.exit(1)
PY
    fail "the laid-out controls are not where the layout rules put them"
echo "PASS"
