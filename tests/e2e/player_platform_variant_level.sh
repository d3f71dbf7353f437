#!/usr/bin/env bash
# Asset-platform variants in the player: tests/fixtures/platform_variant_level holds a stub collection whose two
# variants (a red and a green image, one each) lie in resources.assets behind resource holders named by their keys
# and listed in the toolkit settings' index, and a level of two plain sprites on the stub under a camera of
# orthographic size 160. The first level's probe picks the first platform on a screen under 640 pixels high and the
# second from there, then loads the sprites' level: on 480x320@1
# every sprite's rectangle shows the low (red) image, on 480x320@2 (960 x 640 pixels) the high (green) one, each
# where the camera puts it (pixels per unit: the screen's pixel height / 320), and a ring just outside shows the clear
# colour. A tap makes the probe switch the platform and rebuild: the next screenshot shows the other variant.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
fixture="$4"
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

E2E_DIR="$(dirname "$0")" python3 - "$fixture" "$bundle" <<'PY' || fail "the sprites do not show the current platform's variant"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

fixture, bundle = sys.argv[1:3]
objects = {o.get("id"): o for o in json.load(open(os.path.join(fixture, "level0.json")))["objects"]}
camera = objects["camC"]["fields"]
background = [round(camera["m_BackGroundColor"][c] * 255) for c in "rgb"]
half_height = camera["orthographic size"]
colours = {}
for variant in ("low", "high"):
    w, h, rows = load(os.path.join(fixture, "images", variant + ".png"))
    colours[variant] = (w, h, list(rows[0][0:3]))
assert colours["low"][2] != colours["high"][2]
sprites = [objects[name + "T"]["fields"]["m_LocalPosition"] for name in ("left", "right")]

def check(shot, variant):
    width, height, rows = load(os.path.join(bundle, shot))
    ppu = height / (2 * half_height)
    def at(wx, wy):
        x, y = int(width / 2 + wx * ppu), int(height / 2 - wy * ppu)
        return list(rows[y][4 * x:4 * x + 3])
    w, h, colour = colours[variant]
    for p in sprites:
        # The image is centred on its anchor (whole pixels): x from p.x - w/2 to p.x + w/2, y likewise.
        left, right, bottom, top = p["x"] - w // 2, p["x"] + w - w // 2, p["y"] - h // 2, p["y"] + h - h // 2
        for wx in (left + 0.5, (left + right) / 2, right - 0.5):
            for wy in (bottom + 0.5, (bottom + top) / 2, top - 0.5):
                assert at(wx, wy) == colour, (shot, variant, p, wx, wy, at(wx, wy), colour)
        for wx, wy in ((left - 2, (bottom + top) / 2), (right + 2, (bottom + top) / 2),
                       ((left + right) / 2, bottom - 2), ((left + right) / 2, top + 2)):
            assert at(wx, wy) == background, (shot, variant, p, wx, wy, at(wx, wy))

check("still1.png", "low")
check("still2.png", "high")
check("tapped1.png", "high")
print("both screens and the tap show their variants")
PY
echo "PASS"
