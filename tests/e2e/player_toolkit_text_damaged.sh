#!/usr/bin/env bash
# Damaged toolkit text in the player: the level of tests/fixtures/toolkit_text_level is built, dumped, damaged and
# built again: the upper-left text is a million characters long, the block font loses its entry 0 while the middle
# text asks for a character it lacks, the wrapped text has a limit of -1 characters, the packed text ends in a cut-off
# colour code, a glyph of the gradient font has three second uvs instead of four, and the tapped text has no font.
# The runtime's missing-key, overflow, index and (at the tap's rebuild) null-reference errors are logged, the frames go
# on, the long text shows its first sixteen glyphs and the packed one both of its own.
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
def named(name):
    return next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)["pathID"]
def script_of(name, field):
    owner = named(name)
    return next(o for o in objects if o["class"] == "MonoBehaviour" and o["fields"]["m_GameObject"]["pathID"] == owner
                and field in o["fields"])["fields"]
script_of("UpperLeft", "settings")["settings"]["text"] = "A" * (1 << 20)
block = script_of("BlockFont", "glyphKeys")
zero = block["glyphKeys"].index(0)
del block["glyphKeys"][zero], block["glyphValues"][zero]
script_of("Middle", "settings")["settings"]["text"] = "BAZ"
script_of("LowerRight", "settings")["settings"]["maxChars"] = -1
packed = script_of("PackedText", "settings")["settings"]
packed["text"], packed["inlineStyling"] = "AB^c0f", True
gradient = script_of("GradientBlockFont", "glyphKeys")
gradient["glyphValues"][gradient["glyphKeys"].index(ord("A"))]["gradientUvs"] = [{"x": 0.25, "y": 0.5}] * 3
script_of("Tap", "settings")["settings"]["font"] = {"file": 0, "pathID": 0}
json.dump(document, open(path, "w"), indent=1)
PY
# The dump names its resource file beside it.
cp "$bundle/Data/mainData.resS" "$bundle/" 2>/dev/null
"$tool" build "$bundle/dump.json" "$bundle/Data/mainData" || fail "the damaged level does not build"

cat >"$bundle/tap.txt" <<'TOUCHES'
f1 began 0 300 200
f2 ended 0 300 200
TOUCHES
run_bundle "$bundle" 120 --screen 320x240@1 --frames 6 --virtual-time --frame-clock 0.05 --touch-script "$bundle/tap.txt" \
    --screenshot "$bundle/shot.png"
expect_status "$status" 0 "tavix-player"
grep -q "6 frames ran" <<<"$output" || fail "the frames did not go on"
for kind in KeyNotFoundException OverflowException IndexOutOfRangeException NullReferenceException; do
    grep -q "$kind" <<<"$output" || fail "no $kind logged"
done
grep -q "TextTap:" <<<"$output" && fail "the tapped text without a font was rebuilt"
grep -qi "AddressSanitizer\|runtime error:" <<<"$output" && fail "a sanitizer report"

E2E_DIR="$(dirname "$0")" python3 - "$bundle/shot.png" <<'PY' || fail "the damaged texts do not show as expected"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
w, h, rows = load(sys.argv[1])
def at(x, y): return tuple(rows[y][4 * x:4 * x + 3])
background = at(0, 0)
# One unit a pixel from the lower-left corner; blocks 16 high on their baselines. The long text: sixteen A blocks
# 6 wide every 8 from x 10 on its baseline 210, and the background after them.
for k in range(16):
    assert at(10 + 8 * k + 3, 240 - 218) == (255, 127, 255), (k, at(10 + 8 * k + 3, 240 - 218))
assert at(10 + 8 * 16 + 3, 240 - 218) == background
# The packed text's A and B on baseline 10; the code cut off at the end draws nothing after them.
assert at(13, 240 - 18) == (255, 255, 255) and at(23, 240 - 18) == (255, 255, 255)
assert at(31, 240 - 18) == background
# Nothing where the middle, wrapped, gradient and tapped texts were.
for name, (x0, x1, y0, y1) in {"middle": (143, 175, 140, 156), "wrapped": (285, 309, 10, 46),
                               "gradient": (200, 220, 210, 226), "tapped": (10, 45, 100, 116)}.items():
    for y in range(240 - y1, 240 - y0):
        for x in range(x0, x1):
            assert at(x, y) == background, (name, x, y, at(x, y))
PY
echo "PASS"
