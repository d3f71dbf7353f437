#!/usr/bin/env bash
# Web-cam textures in tavix-player: tavix-data builds a level with an orthographic camera (size 4 on a 160 x 120
# screen: 15 pixels a unit) over a grey background and an off-centre 6 x 4 quad around (-0.5, 0.5) with an unlit
# textured material; the probe E2E.WebCamProbe on the quad makes a web-cam texture of "Test Cam" at 8 frames per
# second, gives it to the material and plays it. The host camera "Test Cam" shows the bar pattern: at frame k the
# bar i of eight (left to right) shows colour (i + k) mod 8 of white, yellow, cyan, green, magenta, red, blue,
# black. The screenshot shows all eight bars across the quad, in that order, for the last frame the camera
# delivered: the probe's last line counts the frames the frame steps took (0 .. count - 1), and a frame delivered
# after the last step is already bound behind the texture, so the picture is frame count - 1 or count; outside
# the quad the background.
# Run with no camera, the log holds the no-camera error and the player still exits 0.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

run_bundle "$bundle" 120 --screen 160x120@1 --frames 40 --virtual-time --frame-clock 0.125 \
    --camera "Other Cam:front=solid:FF8000" --camera "Test Cam=bars" --screenshot "$bundle/last.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api
grep -qE "^Shader error|Cannot find webcam|No available webcams" <<<"$output" && fail "an error line"
expect_line "WebCam: device Other Cam front True" "the device list"
expect_line "WebCam: device Test Cam front False" "the device list"

line="$(grep "^WebCam: updates " <<<"$output" | tail -n1)" || fail "the probe logged nothing"
count="$(sed -nE 's/^WebCam: updates ([0-9]+) playing True$/\1/p' <<<"$line")"
[ -n "$count" ] || fail "unexpected probe line: $line"
[ "$count" -ge 3 ] || fail "fewer than three camera frames reached the texture: $line"

E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" "$count" <<'PY' || fail "the screenshot does not show the bars"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
count = int(sys.argv[2])
bars = [(255, 255, 255), (255, 255, 0), (0, 255, 255), (0, 255, 0), (255, 0, 255), (255, 0, 0), (0, 0, 255),
        (0, 0, 0)]
per_unit = 120 / 8.0
def pixel(wx, wy):
    x, y = int(80 + wx * per_unit), height - 1 - int(60 + wy * per_unit)
    return tuple(rows[y][x * 4:x * 4 + 3])
left, bottom, quad_width, quad_height = -3.5, -1.5, 6.0, 4.0
def wrong(frame):
    cases = []
    for i in range(8):
        # The bar's centre column at three heights of the quad.
        wx = left + (i + 0.5) * quad_width / 8
        for fraction in (0.2, 0.5, 0.8):
            cases.append(((wx, bottom + fraction * quad_height), bars[(i + frame) % 8]))
    grey = (128, 128, 128)
    cases += [((left - 0.5, 0.5), grey), ((left + quad_width + 0.5, 0.5), grey), ((-0.5, bottom - 0.5), grey),
              ((-0.5, bottom + quad_height + 0.5), grey)]
    return [(where, pixel(*where), want) for where, want in cases
            if max(abs(p - w) for p, w in zip(pixel(*where), want)) > 2]
results = {frame: wrong(frame) for frame in (count - 1, count)}
if all(results.values()):
    for frame, bad in results.items():
        print("frame", frame, "wrong pixels (where, got, want):", bad[:8])
    sys.exit(1)
PY

# No camera: the default camera is asked for and not found; the texture still plays.
run_bundle "$bundle" 120 --screen 160x120@1 --frames 4 --virtual-time --frame-clock 0.125
expect_status "$status" 0 "tavix-player without a camera"
grep -qF "No available webcams are found. Either there is no webcam connected, or they are all in use by other applications (like Skype)." \
    <<<"$output" || fail "no no-camera error"
expect_line "WebCam: updates 0 playing True" "the texture without a camera"
echo "PASS"
