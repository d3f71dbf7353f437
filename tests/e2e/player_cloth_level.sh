#!/usr/bin/env bash
# Interactive cloth in tavix-player. The level (tests/fixtures/cloth_level) has gravity -10 and a fixed step of
# 0.02 s; a 2 x 2 sheet of 8 x 8 quads lies flat at y = 2 from x = -1 to 1 and z = 0 to 2, its InteractiveCloth
# attached to the static BoxCollider Pin at (0, 2, 0), whose 3 x 0.2 x 0.2 box holds the sheet's z = 0 edge. The
# free edge swings down and the sheet settles hanging in the plane z = 0, from y = 2 down to y = 0; its
# ClothRenderer draws it with the flat red material. An orthographic camera of size 4 on a 160 x 120 screen looks
# along +z over a blue background: the presented frame is red inside the hanging sheet and blue above the pin,
# beside the sheet and below it.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"
bundle="$(level_bundle "$player" "$tool" "$description" "$resources")" || exit 1
trap 'rm -rf "$bundle"' EXIT
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
python3 - "$dump" <<'PY' || fail "the cloth is not in the level as described"
import json, sys
objects = json.loads(sys.argv[1])["objects"]
cloth = [o["fields"] for o in objects if o["class"] == "InteractiveCloth"]
renderer = [o["fields"] for o in objects if o["class"] == "ClothRenderer"]
assert len(cloth) == 1 and len(renderer) == 1, (len(cloth), len(renderer))
assert len(cloth[0]["m_AttachedColliders"]) == 1, cloth[0]
assert abs(cloth[0]["m_Thickness"] - 0.02) < 1e-6, cloth[0]
assert renderer[0]["m_PauseWhenNotVisible"] is True, renderer[0]
PY

run_screenshot "$bundle" 400
grep -q "Cloth simulation requires normals!\|Failed cooking cloth\|value must be" <<<"$output" && fail "a cloth message"
# 15 pixels per unit with the camera's orthographic size 4 on 120 rows; world (0, 0) is pixel (80, 60). The sheet
# hangs its length (2) below the pin at y = 2: red from y = 0.1 to 1.9 (room for a 5% stretch) and |x| < 0.8.
E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" <<'PY' || fail "the presented frame does not show the hanging sheet"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import check_world_pixels
red, blue = (255, 0, 0), (0, 0, 255)
pin, length = 2.0, 2.0
cases = [((0, pin - 0.25 * length), red), ((-0.7, pin - 0.5 * length), red), ((0.7, pin - 0.75 * length), red),
         ((0, pin - 0.9 * length), red),
         ((0, pin + 0.6), blue), ((-0.7, pin + 0.6), blue),             # above the pin
         ((1.5, pin - 0.5 * length), blue), ((-1.5, pin - 0.5 * length), blue),  # beside the sheet
         ((0, pin - length - 0.5), blue)]                                 # below it
check_world_pixels(sys.argv[1], cases)
PY
echo "PASS"
