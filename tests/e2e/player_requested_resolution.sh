#!/usr/bin/env bash
# tavix-player asked for a rendering resolution below the screen's: the frames are drawn off-screen at that size and
# the engine's blit scales them over the whole screen, so the screenshot has the screen's size and the image of a
# run without the request.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$1" "$2")"
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --screen 200x120@2 --frames 12 --virtual-time --frame-clock 0.0333333 \
    --screenshot "$bundle/full.png"
expect_status "$status" 0 "tavix-player (screen resolution)"
expect_clean_log
expect_graphics_api

run_bundle "$bundle" 60 --screen 200x120@2 --frames 12 --virtual-time --frame-clock 0.0333333 \
    --request-resolution 200x120 --screenshot "$bundle/scaled.png"
expect_status "$status" 0 "tavix-player (requested resolution)"
expect_clean_log
expect_line "Requesting Resolution: 200x120" "the host option's request"
expect_line "tavix-player: presented frame 13 written to \"$bundle/scaled.png\"" "the screenshot"

# A request the host cannot make is refused before anything runs.
run_bundle "$bundle" 10 --request-resolution 0x120
expect_status "$status" 2 "tavix-player (refused request)"
grep -qF 'bad --request-resolution value "0x120" (WxH in pixels, 1 to 8192 a side)' <<<"$output" ||
    fail "no refusal of a zero width"

E2E_DIR="$(dirname "$0")" python3 - "$bundle/full.png" "$bundle/scaled.png" <<'PY' || fail "the scaled screenshot differs from the full one"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load

full = load(sys.argv[1])
scaled = load(sys.argv[2])
if full[:2] != (400, 240) or scaled[:2] != (400, 240):
    sys.exit(f"sizes {full[:2]} and {scaled[:2]}, expected the screen's 400x240")
for y in range(240):
    for i in range(400 * 4):
        if abs(full[2][y][i] - scaled[2][y][i]) > 2:
            sys.exit(f"pixel {i // 4},{y} channel {i % 4}: {full[2][y][i]} against {scaled[2][y][i]}")
PY
echo "PASS"
