#!/usr/bin/env bash
# Skinned cloth in tavix-player. The level (tests/fixtures/skinned_cloth_level) skins a 2 x 1 sheet of two rows to
# its rig's root at (0.25, 0.5, 0): the skin puts the top row at y = 2 and the bottom row at y = 1, from x = -0.75 to
# 1.25. Its SkinnedCloth holds the top row at maximum distance 0 and lets the bottom row stray up to 0.5; the
# sheet's links are so weak (stretching stiffness 0.0001) that gravity takes the bottom row nearly the whole 0.5 below
# the skin's place, and never further. An orthographic camera of size 4 on
# a 160 x 120 screen looks along +z over a blue background at the red sheet.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"
bundle="$(level_bundle "$player" "$tool" "$description" "$resources")" || exit 1
trap 'rm -rf "$bundle"' EXIT
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
python3 - "$dump" <<'PY' || fail "the skinned cloth is not in the level as described"
import json, sys
objects = json.loads(sys.argv[1])["objects"]
cloth = [o["fields"] for o in objects if o["class"] == "SkinnedCloth"]
assert len(cloth) == 1, len(cloth)
assert [c["maxDistance"] for c in cloth[0]["m_Coefficients"]] == [0, 0, 0, 0.5, 0.5, 0.5], cloth[0]
PY

run_screenshot "$bundle" 200
grep -q "requires a SkinnedMeshRenderer\|Failed cooking cloth\|setConstrain\|setPositions" <<<"$output" && fail "a cloth message"
# 15 pixels per unit with the camera's orthographic size 4 on 120 rows; world (0, 0) is pixel (80, 60).
E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" <<'PY' || fail "the presented frame does not show the skinned cloth"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import check_world_pixels
red, blue = (255, 0, 0), (0, 0, 255)
root_x, root_y = 0.25, 0.5
top, bottom, left, right = root_y + 1.5, root_y + 0.5, root_x - 1.0, root_x + 1.0
max_distance = 0.5
cases = []
for x in (left + 0.25, root_x, right - 0.25):
    cases += [((x, top - 0.1), red), ((x, top + 0.1), blue)]         # the top row where the skin puts it
    cases += [((x, bottom - 0.6 * max_distance), red)]                # the bottom row hangs below its skin place
    cases += [((x, bottom - max_distance - 0.1), blue)]               # but no further than its maximum distance
cases += [((left - max_distance - 0.1, (top + bottom) / 2), blue), ((right + max_distance + 0.1, (top + bottom) / 2), blue)]
check_world_pixels(sys.argv[1], cases)
PY
echo "PASS"
