#!/usr/bin/env bash
# Damaged toolkit data in the player: the sprite level of tests/fixtures/sprite_collection_level is built, dumped,
# damaged and built again: the mirrored sprite shows a record whose uvs are one short of its positions, the trimmed
# sprite one whose triangles reach past its vertices, the premultiplied collection has no records, and the probe hands
# the tinted sprite a null collection. The mesh setters refuse the two records with their messages and those sprites
# show nothing; the sprite of the empty collection raises the runtime's index error at its build and the null switch
# its null-reference error, both logged; the frames go on and the tinted sprite still shows.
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
    game_object = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == name)
    return game_object["pathID"]
def script_of(name):
    owner = named(name)
    return next(o for o in objects if o["class"] == "MonoBehaviour" and o["fields"]["m_GameObject"]["pathID"] == owner
                and ("spriteIndex" in o["fields"] or "spriteRecords" in o["fields"]))
things = script_of("Things")["fields"]["spriteRecords"]
things[2]["vertexUVs"] = things[2]["vertexUVs"][:3]
things[1]["triangleIndices"] = [0, 3, 7, 2, 3, 0]
script_of("Mirrored")["fields"]["spriteIndex"] = 2
script_of("Premultiplied")["fields"]["spriteRecords"] = []
probe = next(o for o in objects if o["class"] == "MonoBehaviour" and "m_NullSwitchTarget" in o["fields"])
probe["fields"]["m_NullSwitchTarget"] = {"file": 0, "pathID": script_of("Tinted")["pathID"]}
json.dump(document, open(path, "w"), indent=1)
PY
# The dump names its resource file beside it.
cp "$bundle/Data/mainData.resS" "$bundle/" 2>/dev/null
"$tool" build "$bundle/dump.json" "$bundle/Data/mainData" || fail "the damaged level does not build"

run_bundle "$bundle" 120 --screen 160x120@1 --frames 6 --virtual-time --frame-clock 0.05 --screenshot "$bundle/shot.png"
expect_status "$status" 0 "tavix-player"
expect_line "Mesh.uv is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array." \
    "the short uvs"
expect_line "Failed setting triangles. Some indices are referencing out of bounds vertices." "the far triangles"
grep -q "IndexOutOfRangeException" <<<"$output" || fail "no index error for the collection without records"
grep -q "NullReferenceException" <<<"$output" || fail "no null-reference error for the null collection"
expect_line "SpriteTap: switching to no collection" "the probe's null switch"
grep -qi "AddressSanitizer\|runtime error:" <<<"$output" && fail "a sanitizer report"

E2E_DIR="$(dirname "$0")" python3 - "$bundle/shot.png" <<'PY' || fail "the damaged sprites do not show as expected"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
w, h, rows = load(sys.argv[1])
def at(x, y): return tuple(rows[y][4 * x:4 * x + 3])
background = at(0, 0)
# Screen rectangles of the level (one unit a pixel, the origin at the centre): the mirrored sprite's, the trimmed
# sprite's and the premultiplied sprite's places hold the clear colour; the tinted sprite still draws.
for name, (x0, x1, y0, y1) in {"mirrored": (50, 100, 20, 40), "trimmed": (20, 40, 90, 110),
                               "premultiplied": (110, 130, 80, 100)}.items():
    for y in range(y0, y1):
        for x in range(x0, x1):
            assert at(x, y) == background, (name, x, y, at(x, y))
assert at(24, 31) != background, "the tinted sprite is gone"
PY
echo "PASS"
