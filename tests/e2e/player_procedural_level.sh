#!/usr/bin/env bash
# tavix-player on a level built by tavix-data from tests/fixtures/procedural_level: a substance archive whose package
# makes an 8 x 8 checker of two colour inputs in 2 x 2 cells, a procedural texture baked from it (RGBA32, point
# sampled) on the unlit material of a 4 x 4 quad, and a 2 x 2 quad whose procedural texture has no baked data. The
# frame shows the checker's two colours in the cells the package places (cell (0, 0), the input 1 colour, at the
# quad's bottom left), sampled 3 pixels inside every cell edge, and the second quad in the placeholder's opaque
# blue, with no error line.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
trap 'rm -rf "$bundle"' EXIT
[ -s "$bundle/Data/mainData.resS" ] || fail "no resource file beside mainData"
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
python3 - "$dump" <<'PY' || fail "the archive and the baked texture are not in the level as described"
import json, sys
objects = {o["pathID"]: o for o in json.loads(sys.argv[1])["objects"]}
assert objects[67]["class"] == "SubstanceArchive" and len(objects[67]["fields"]["m_PackageData"]) == 172
baked = objects[68]["fields"]
assert baked["m_BakedParameters"] == {"width": 8, "height": 8, "mipLevels": 1, "textureFormat": 4}, baked
assert len(baked["m_BakedData"]) == 256
assert objects[69]["fields"]["m_BakedData"] == []
PY

output="$(cd "$bundle" && timeout 120 ./tavix-player --headless --screen 160x120@1 --frames 5 --virtual-time \
          --screenshot "$bundle/last.png" 2>&1)"
status=$?
echo "$output"
expect_status "$status" 0 "tavix-player"
grep -qE "\(Filename: [^)]*(textures|render)/" <<<"$output" && fail "an error line from the texture or render code"
grep -qE "shows its placeholder|^Shader error|refused|Could not produce class|could not be read" <<<"$output" &&
    fail "an error line"
expect_line "-> applicationDidBecomeActive()" "the player"
expect_graphics_api
expect_clean_log
# 15 pixels per unit (orthographic size 4 on 120 rows); world (0, 0) is pixel (80, 60), rows counted from the top.
E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" <<'PY' || fail "the frame does not show the checker and the placeholder"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load, checker_cases, check_pixels
width, height, rows = load(sys.argv[1])
first, second = (255, 128, 0), (0, 64, 255)    # inputs 1 and 2 as bytes round(v x 255)
placeholder, background = (0, 0, 255), (128, 128, 128)
# The baked quad spans world x -4..0, y -2..2: pixels x 20..80, rows 30..90; each cell is 30 pixels a side.
cases = checker_cases(20, 90, 30, first, second)
# The waiting quad spans world x 1.5..3.5, y -1..1: pixels x 102.5..132.5, rows 45..75.
cases += [((117, 60), placeholder), ((106, 48), placeholder), ((129, 72), placeholder)]
cases += [((98, 60), background), ((137, 60), background), ((10, 60), background), ((50, 24), background)]
check_pixels(rows, cases)
PY
echo "PASS"
