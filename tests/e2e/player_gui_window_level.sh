#!/usr/bin/env bash
# tavix-player on a level described by hand (tests/fixtures/gui_window_level): a camera clearing to a solid colour
# and the script component E2E.GUIWindowProbe, which in every OnGUI calls the native button and opens a window over
# the button's lower right part, through the GUI's internal calls, with the two styles and rectangles of its stored
# fields (each style's normal background a solid 2 x 2 texture of the level). From the description the test
# computes each rectangle (GUI pixels, y down from the top, on a 200 x 120 screen at scale 1) and colour (the clip
# shader: 2 x tint x texel, the tint white) and finds them in the presented frame, the window's background over the
# button where they overlap and the clear colour elsewhere. A tap in the button's uncovered part logs one click; a
# press in the button released outside it logs none.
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
clicks="$(grep -c "^GUIWindow: click" <<<"$output")"
[ "$clicks" -eq 1 ] || fail "the tap and the press released outside gave $clicks clicks, not one"

E2E_DIR="$script_dir" python3 - "$work/source/mainData.json" "$work/last.png" <<'PY' ||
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
# The clip shader: 2 x the vertex colour (white: 255) x the texel, saturating.
def shade(t):
    return tuple(min(255, round(2 * c)) for c in t)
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

w, h, rows = load(sys.argv[2])
assert (w, h) == (W, H), (w, h)
def pixel(x, y):
    return tuple(rows[y][x * 4:x * 4 + 3])
def close(p, q):
    return max(abs(a - b) for a, b in zip(p, q)) <= 2
bad = [(x, y, pixel(x, y), expected.get((x, y), clear)) for y in range(H) for x in range(W)
       if not close(pixel(x, y), expected.get((x, y), clear))]
print("button", rect("Button"), "window", rect("Window"), "clear", clear)
if bad:
    print("wrong pixels (first 10 of %d):" % len(bad), bad[:10])
    sys.exit(1)
PY
    fail "the presented frame does not show the button and the window where their numbers put them"
echo "PASS"
