#!/usr/bin/env bash
# Bad shape data in the player: the level of tests/fixtures/sliced_level is built, dumped, damaged and built again:
# the first panel has no size, the hollow one a negative size and borders above 1, the bar's clip corners are out of
# order, the tiled area asks for 1000 x 100 tiles and the turned panel's record has six vertices. The player runs
# its frames and exits cleanly: the area's 400,000 vertices are refused by the mesh with its message and the area
# shows nothing, the six-vertex panel collapses onto its origin and shows nothing, and no sanitizer speaks.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

"$tool" dump "$bundle/Data/mainData" >"$bundle/dump.json" || fail "the level does not dump"
python3 - "$bundle/dump.json" <<'PY' || fail "the level could not be damaged"
import json, sys
path = sys.argv[1]
document = json.load(open(path))
objects = document["objects"]
def script_of(name):
    owner = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)["pathID"]
    return next(o for o in objects if o["class"] == "MonoBehaviour"
                and o["fields"]["m_GameObject"]["pathID"] == owner)["fields"]
script_of("PanelA")["panelSize"] = {"x": 0, "y": 0}
hollow = script_of("PanelB")
hollow["panelSize"] = {"x": -71, "y": -45}
hollow["edgeLeft"], hollow["edgeRight"] = 1.5, 1.25
bar = script_of("Bar")
bar["clipLow"], bar["clipHigh"] = {"x": 0.75, "y": 0}, {"x": 0.25, "y": 1}
script_of("Area")["areaSize"] = {"x": 8000, "y": 800}
records = script_of("Shapes")["spriteRecords"]
turned = records[script_of("PanelR")["spriteIndex"]]
turned["vertexPositions"] += [{"x": 5, "y": 5, "z": 0}, {"x": 6, "y": 5, "z": 0}]
turned["vertexUVs"] += [{"x": 0, "y": 0}, {"x": 0, "y": 0}]
json.dump(document, open(path, "w"), indent=1)
PY
# The dump names its resource file beside it.
cp "$bundle/Data/mainData.resS" "$bundle/" 2>/dev/null
"$tool" build "$bundle/dump.json" "$bundle/Data/mainData" || fail "the damaged level does not build"

run_bundle "$bundle" 120 --screen 320x240@1 --frames 6 --virtual-time --frame-clock 0.05 --screenshot "$bundle/shot.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_line "Mesh.vertices is too large. A mesh may not have more than 65000 vertices." "the area's 100,000 tiles"
grep -qi "AddressSanitizer\|runtime error:" <<<"$output" && fail "a sanitizer report"

E2E_DIR="$(dirname "$0")" python3 - "$bundle/shot.png" "$bundle/dump.json" <<'PY' || fail "the damaged shapes show"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
w, h, rows = load(sys.argv[1])
objects = json.load(open(sys.argv[2]))["objects"]
camera = next(o for o in objects if o["class"] == "Camera")["fields"]
background = [round(camera["m_BackGroundColor"][c] * 255) for c in "rgb"]
def position(name):
    owner = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)["pathID"]
    return next(o for o in objects if o["class"] == "Transform"
                and o["fields"]["m_GameObject"]["pathID"] == owner)["fields"]["m_LocalPosition"]
def clear(x0, y0, x1, y1, what):
    """World rectangle, one unit a pixel from the screen's lower-left."""
    for y in range(y0, y1):
        for x in range(x0, x1):
            got = list(rows[h - 1 - y][4 * x:4 * x + 3])
            assert got == background, (what, x, y, got)
# The area would have covered 100..156 by 150..190 as it was; nothing of it is drawn now.
a = position("Area")
clear(int(a["x"]), int(a["y"]), w, h, "the refused tiled area")
# The turned panel stood at anchor 8 on (300, 200) with 90 x 64 pixels; collapsed, it draws nothing.
r = position("PanelR")
clear(int(r["x"]) - 90, int(r["y"]) - 64, int(r["x"]), int(r["y"]), "the six-vertex panel")
print("the refused area and the collapsed panel show the clear colour")
PY
echo "PASS"
