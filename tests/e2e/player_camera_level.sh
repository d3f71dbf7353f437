#!/usr/bin/env bash
# tavix-player on a Data folder whose first scene holds two cameras built by tavix-data (one stored under the old
# orthographic field name): the scene loads and renders three frames through the camera registry with no error
# line, and the tool's dump shows the overlay camera orthographic.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
mkdir -p "$bundle/Data"
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" || fail "metadata not written"
build_level "$tool" "$description" "$bundle/Data/mainData" || fail "tavix-data could not build the level"
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
python3 - "$dump" <<'PY' || fail "the cameras are not in the level as described"
import json, sys
objects = json.loads(sys.argv[1])["objects"]
cameras = {o["pathID"]: o["fields"] for o in objects if o["class"] == "Camera"}
assert sorted(cameras) == [22, 32], cameras
assert cameras[22]["orthographic"] is True and cameras[22]["m_Depth"] == 5
assert cameras[32]["orthographic"] is False and cameras[32]["m_Depth"] == -1
PY

output="$(cd "$bundle" && timeout 60 ./tavix-player --screen 160x120@1 --frames 3 --virtual-time \
          --screenshot "$bundle/last.png" 2>&1)"
status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
grep -qE "\(Filename: [^)]*render/" <<<"$output" && fail "an error line from the render code"
grep -qiE "required hook|is not set|camera" <<<"$output" && fail "a line about the cameras or an unset hook"
grep -qx -- "-> applicationDidBecomeActive()" <<<"$output" || fail "did not become active"
expect_graphics_api
expect_no_stub_slot
# The main camera (depth -1) cleared the screen to its background colour (0.1, 0.2, 0.3); the overlay camera
# (depth 5) clears only depth, so the colour stays.
E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" <<'PY' || fail "the presented frame is not the main camera's background"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
for x, y in ((0, 0), (width // 2, height // 2), (width - 1, height - 1)):
    r, g, b = rows[y][x * 4:x * 4 + 3]
    if max(abs(r - 26), abs(g - 51), abs(b - 77)) > 2:
        print(f"pixel {x},{y} is {r} {g} {b}, expected 26 51 77")
        sys.exit(1)
PY
echo "PASS"
