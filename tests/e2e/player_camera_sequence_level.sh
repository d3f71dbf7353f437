#!/usr/bin/env bash
# tavix-player (with the e2e test scripts) on a level built by tavix-data: a perspective camera with a script
# component logging its render callbacks, an opaque quad and an alpha-blended quad in front of it, both of unlit
# fixture materials. Every frame the script hears "OnPreCull", "OnPreRender", "OnPostRender" and "OnRenderObject"
# in that order; the presented frame shows the background, the opaque quad in its colour and the blend where the
# glass covers it, at the pixels the camera's projection puts them.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

frames=4
output="$(cd "$bundle" && timeout 120 ./tavix-player --screen 160x120@1 --frames "$frames" --virtual-time \
          --screenshot "$bundle/last.png" 2>&1)"
status=$?
echo "$output"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api
grep -qE "\(Filename: [^)]*render/" <<<"$output" && fail "an error line from the render code"
grep -qE "could not be loaded|^Shader error|not installed|is not set|refused" <<<"$output" && fail "an error line"

# The callbacks in order, one round per rendered frame.
printf '%s\n' "$output" >"$bundle/log.txt"
python3 - "$bundle/log.txt" <<'PY' || fail "the camera callbacks are not in order"
import re, sys
lines = open(sys.argv[1]).read().splitlines()
ran = [int(m.group(1)) for m in (re.match(r"tavix-player: (\d+) frames ran", line) for line in lines) if m]
if not ran:
    sys.exit("no frame count in the log")
frames = ran[0]
calls = [line.split(": ", 1)[1] for line in lines if line.startswith("CameraEventProbe: ")]
order = ["OnPreCull", "OnPreRender", "OnPostRender", "OnRenderObject"]
expected = [f"{name} {n}" for n in range(1, len(calls) // 4 + 1) for name in order]
# Every frame the player ran rendered its camera once.
if calls != expected or len(calls) != 4 * frames:
    print(f"{frames} frames ran; callbacks:", calls)
    sys.exit(1)
PY

# Expected colours from the camera's projection: field of view 60 degrees, aspect 160 / 120, at z = -10.
E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" <<'PY' || fail "the presented frame does not show the quads"
import math, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
assert (width, height) == (160, 120), (width, height)
half_height = math.tan(math.radians(30))
half_width = half_height * width / height
camera_z = -10.0

def screen_rect(centre, size):
    """Pixel rectangle (left, top, right, bottom) of a camera-facing quad of the size at the centre."""
    depth = centre[2] - camera_z
    def column(x): return (x / depth / half_width + 1) / 2 * width
    def row(y): return (1 - y / depth / half_height) / 2 * height
    return (column(centre[0] - size[0] / 2), row(centre[1] + size[1] / 2),
            column(centre[0] + size[0] / 2), row(centre[1] - size[1] / 2))

back = screen_rect((0, 0, 0), (4, 2))
glass = screen_rect((1.5, 1, -2), (2, 2))
blue, red, green, alpha = (0, 0, 255), (255, 0, 0), (0, 255, 0), 0.5

def inside(rect, x, y): return rect[0] < x < rect[2] and rect[1] < y < rect[3]
def near_edge(rect, x, y, margin=2):
    return any(abs(x - e) < margin for e in (rect[0], rect[2])) or any(abs(y - e) < margin for e in (rect[1], rect[3]))

checked, bad, seen = 0, [], set()
for y in range(height):
    for x in range(width):
        cx, cy = x + 0.5, y + 0.5
        if near_edge(back, cx, cy) or near_edge(glass, cx, cy):
            continue
        colour = red if inside(back, cx, cy) else blue
        if inside(glass, cx, cy):
            colour = tuple(alpha * g + (1 - alpha) * c for g, c in zip(green, colour))
        seen.add(tuple(round(c) for c in colour))
        got = tuple(rows[y][x * 4:x * 4 + 3])
        checked += 1
        if max(abs(g - w) for g, w in zip(got, colour)) > 2:
            bad.append(((x, y), got, colour))
if len(seen) != 4 or bad:
    print(f"{len(bad)} of {checked} pixels wrong, first:", bad[:8], "colours seen:", seen)
    sys.exit(1)
PY
echo "PASS"
