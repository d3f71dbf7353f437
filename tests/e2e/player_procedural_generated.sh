#!/usr/bin/env bash
# tavix-player on a level built by tavix-data from tests/fixtures/procedural_generated: a procedural material at
# loading behaviour 2 with no baked data, whose package makes an 8 x 8 checker of its two colour inputs in 2 x 2
# cells, on the unlit material of a 4 x 4 quad. The level load waits for the substance worker, so the first frame
# shows the two input colours in the cells the package places (cell (0, 0), the first input, at the quad's bottom
# left), never the placeholder's opaque blue. The worker starts with the graphics and is gone at shutdown.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
trap 'rm -rf "$bundle"' EXIT
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
python3 - "$dump" <<'PY' || fail "the procedural material is not in the level as described"
import json, sys
objects = {o["pathID"]: o for o in json.loads(sys.argv[1])["objects"]}
material = objects[71]
assert material["class"] == "ProceduralMaterial", material["class"]
fields = material["fields"]
assert fields["m_LoadingBehavior"] == 2 and len(fields["m_Inputs"]) == 2, fields
assert [i["name"] for i in fields["m_Inputs"]] == ["first", "second"]
assert fields["m_PrototypeName"] == "Generated", fields["m_PrototypeName"]
assert objects[70]["fields"]["m_BakedData"] == []
PY

# Frame 1 is the first frame the player presents.
output="$(cd "$bundle" && timeout 120 ./tavix-player --headless --screen 160x120@1 --frames 2 --virtual-time \
          --screenshot "$bundle/first.png" 2>&1)"
status=$?
echo "$output"
expect_status "$status" 0 "tavix-player"
grep -qE "\(Filename: [^)]*(textures|render)/" <<<"$output" && fail "an error line from the texture or render code"
grep -qiE "substance|shows its placeholder|^Shader error|refused|Could not produce class|could not be read" \
    <<<"$output" && fail "an error line"
expect_line "-> applicationDidBecomeActive()" "the player"
expect_graphics_api
expect_clean_log
# 15 pixels per unit (orthographic size 4 on 120 rows); world (0, 0) is pixel (80, 60), rows counted from the top.
E2E_DIR="$(dirname "$0")" python3 - "$bundle/first.png" <<'PY' || fail "the first frame does not show the generated checker"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load, checker_cases, check_pixels
width, height, rows = load(sys.argv[1])
# The inputs as bytes round(v x 255): first (0.2, 0.8, 0.4), second (1, 0.2, 0.6).
first, second = (51, 204, 102), (255, 51, 153)
background = (128, 128, 128)
# The quad spans world x -2..2, y -2..2: pixels x 50..110, rows 30..90; each cell is 30 pixels a side.
cases = checker_cases(50, 90, 30, first, second)
cases += [((46, 60), background), ((114, 60), background), ((80, 26), background), ((80, 94), background)]
check_pixels(rows, cases)
PY
echo "PASS"
