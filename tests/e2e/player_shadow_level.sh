#!/usr/bin/env bash
# A level of real-time shadows (tests/fixtures/shadow_level: a floor, a cube over it, a directional light with hard
# shadows and a quality level with shadows on and a shadow distance past the floor), built by tavix-data and
# played by tavix-player: every frame renders the light's shadow map for the camera with the cube among its
# casters. The player must run its frames with no error line and draw the lit cube over the lit floor.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT
# A home of its own: the player's program-binary cache is not shared with the players other tests run meanwhile.
export HOME="$bundle/home"
mkdir -p "$HOME"
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

run_bundle "$bundle" 240 --screen 160x120@1 --frames 3 --virtual-time --screenshot "$bundle/last.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api
grep -qE "AddressSanitizer|LeakSanitizer|runtime error:" <<<"$output" && fail "a sanitizer report"
grep -qE "\(Filename: [^)]*(render|shaders|textures|gfx)/" <<<"$output" && fail "an error line from the render code"

# The cube's top, seen from above at the screen's centre-right, is lit; the background colour is nowhere there.
E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" <<'PY' || fail "the lit cube is not where the camera sees it"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
def pixel(x, y): return tuple(rows[y][x * 4:x * 4 + 3])
# The camera 10 above the floor looking down with a 60 degree view: 1 unit is height / (2 tan 30 x 8) pixels at
# the cube's top (y = 2); the cube's top centre (1, 2, -0.5) is right of and below the screen centre.
units = height / (2 * 0.57735 * 8)
cx, cy = int(width / 2 + 1 * units), int(height / 2 + 0.5 * units)
background = (26, 26, 76)
got = pixel(cx, cy)
if max(abs(g - b) for g, b in zip(got, background)) <= 4:
    print("cube top pixel", (cx, cy), got, "is the background")
    sys.exit(1)
PY
echo "PASS"
