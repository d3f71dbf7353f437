#!/usr/bin/env bash
# The tile map level of tests/fixtures/tile_map_level damaged: a tap beside the map makes the probe write a tile
# outside the grid (the runtime's index error, logged); a tile id past the collection is skipped; a map without its
# definition builds nothing; a map without its collection that rebuilds at wake logs the wake's error and the
# null-reference error; a 1024 x 1024 map with one tile draws that one block. The frames go on every time and the
# player exits 0 with no sanitizer report. Beside them, a map whose stored key is its collection's stamp counts as
# built and is not built at wake.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
resources="$4"
fixture="$5"
source "$(dirname "$0")/lib.sh"

# damage WHAT: a fresh bundle whose mainData is the fixture's description changed as WHAT says.
damage() {
    local what="$1"
    rm -rf "$bundle"
    bundle="$(make_bundle "$player" "$data")" || exit 1
    copy_builtin_resources "$bundle" "$resources"
    cp -R "$fixture/images" "$bundle/images" || fail "no fixture images"
    python3 - "$fixture/mainData.json" "$bundle/level.json" "$what" <<'PY' || fail "the level could not be damaged"
import json, sys
source, target, what = sys.argv[1:4]
document = json.load(open(source))
objects = {o.get("id"): o for o in document["objects"]}
form, fields = objects["map"]["tileMap"], objects["map"]["fields"]
if what == "id past the collection":
    # The tool writes only names it knows: the bad id goes in after the build, through the stored form below.
    pass
elif what == "no definition":
    fields["definition"] = None
elif what == "no collection":
    fields["RebuildOnAwake"] = True
elif what == "large map":
    form.update({"width": 1024, "height": 1024, "blockWidth": 32, "blockHeight": 32, "tints": []})
    empty = "." * 1024
    ground = [empty] * 1024
    ground[1024 - 1 - 2] = "..." + "S" + "." * 1020  # tile (3, 2), on screen
    form["layers"] = [ground, [empty] * 1024]
json.dump(document, open(target, "w"), indent=1)
PY
    if [ "$what" = "no definition" ]; then
        # The tile-map form needs the definition for its layers; the reference goes after the build.
        python3 - "$bundle/level.json" <<'PY'
import json, sys
document = json.load(open(sys.argv[1]))
next(o for o in document["objects"] if o.get("id") == "map")["fields"]["definition"] = "@definition"
json.dump(document, open(sys.argv[1], "w"), indent=1)
PY
    fi
    "$tool" build "$bundle/level.json" "$bundle/Data/mainData" || fail "the damaged level does not build ($what)"
    case "$what" in
    "id past the collection" | "no definition" | "no collection" | "up to date")
        "$tool" dump "$bundle/Data/mainData" >"$bundle/dump.json" || fail "the level does not dump"
        python3 - "$bundle/dump.json" "$what" <<'PY' || fail "the built level could not be damaged"
import json, sys
path, what = sys.argv[1:3]
document = json.load(open(path))
tile_map = next(o for o in document["objects"] if o["class"] == "MonoBehaviour" and "tintGrid" in o["fields"])
fields = tile_map["fields"]
if what == "id past the collection":
    # Block (0, 0) of the first layer, tile (1, 1): 1 + 4 x 1 in the block.
    fields["layers"][0]["blockSet"]["blocks"][0]["tileIds"][5] = 99
elif what == "no definition":
    fields["definition"] = {"file": 0, "pathID": 0}
elif what == "up to date":
    collection = next(o for o in document["objects"] if o["class"] == "MonoBehaviour" and "spriteRecords" in o["fields"])
    fields["CollectionKey"] = collection["fields"]["buildStamp"]
else:
    fields["spriteCollection"] = {"file": 0, "pathID": 0}
json.dump(document, open(path, "w"), indent=1)
PY
        cp "$bundle/Data/mainData.resS" "$bundle/" 2>/dev/null
        "$tool" build "$bundle/dump.json" "$bundle/Data/mainData" || fail "the damaged dump does not build ($what)"
        ;;
    esac
}

no_sanitizer_report() {
    grep -qi "AddressSanitizer\|LeakSanitizer\|runtime error:" <<<"$output" && fail "a sanitizer report ($1)"
    return 0
}

# pixel_is PNG X Y R G B: the screenshot's pixel (from the top-left) within 2 of the colour.
pixel_is() {
    E2E_DIR="$(dirname "$0")" python3 - "$@" <<'PY'
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
path, x, y, *colour = sys.argv[1:]
w, h, rows = load(path)
got = rows[int(y)][4 * int(x):4 * int(x) + 3]
sys.exit(0 if all(abs(g - int(c)) <= 2 for g, c in zip(got, colour)) else f"pixel ({x}, {y}) is {list(got)}")
PY
}

bundle=""
trap 'rm -rf "$bundle"' EXIT
# The camera's clear colour (0.2, 0.4, 0.6) in bytes.
clear=(51 102 153)

damage "id past the collection"
# A tap beside the map: points (40, 40), world (80, 560), tile (-4, 13) of a map 8 x 6.
cat >"$bundle/beside.txt" <<'TOUCHES'
f2 began 0 40 40
f3 ended 0 40 40
TOUCHES
run_bundle "$bundle" 120 --screen 480x320@2 --frames 5 --virtual-time --frame-clock 0.05 \
    --touch-script "$bundle/beside.txt" --screenshot "$bundle/shot.png"
expect_status "$status" 0 "tavix-player with a tap beside the map"
no_sanitizer_report "a tap beside the map"
expect_line "TileTap: tile (-4, 13)" "the tap beside the map"
[ "$(grep -c "^IndexOutOfRangeException: Array index is out of range" <<<"$output")" -eq 1 ] ||
    fail "no index error for the tile outside the grid"
grep -q "TileTap: rebuilt" <<<"$output" && fail "the map was rebuilt after the refused write"
# Tile (1, 1) of the first layer, with nothing above it, is skipped: the clear colour at its centre, world
# (200 + 32, 150 + 32), screen pixel (232, 640 - 182).
pixel_is "$bundle/shot.png" 232 458 "${clear[@]}" || fail "the tile past the collection is drawn"
# Its neighbour (0, 1) of the second layer is drawn.
pixel_is "$bundle/shot.png" 200 458 "${clear[@]}" && fail "the map is not drawn"

damage "no definition"
run_bundle "$bundle" 120 --screen 480x320@2 --frames 3 --virtual-time --frame-clock 0.05 --frame-stats \
    --screenshot "$bundle/shot.png"
expect_status "$status" 0 "tavix-player with a map without its definition"
expect_clean_log
no_sanitizer_report "no definition"
grep -q "frame-stats: frame 1 draw calls 0 " <<<"$output" || fail "a map without its definition drew"
pixel_is "$bundle/shot.png" 200 458 "${clear[@]}" || fail "a map without its definition is drawn"

damage "no collection"
run_bundle "$bundle" 120 --screen 480x320@2 --frames 3 --virtual-time --frame-clock 0.05
expect_status "$status" 0 "tavix-player with a map without its collection"
no_sanitizer_report "no collection"
grep -qF "TileMap: Map rebuilds itself at wake in a player" <<<"$output" || fail "no wake-time error"
[ "$(grep -c "^NullReferenceException" <<<"$output")" -eq 1 ] || fail "no null-reference error for the collection"

damage "large map"
run_bundle "$bundle" 120 --screen 480x320@2 --frames 2 --virtual-time --frame-clock 0.05 --frame-stats \
    --screenshot "$bundle/shot.png"
expect_status "$status" 0 "tavix-player with a 1024 x 1024 map"
expect_clean_log
no_sanitizer_report "a large map"
# One block of one layer holds a tile; the prefab stays off screen.
grep -q "frame-stats: frame 1 draw calls 1 " <<<"$output" || fail "the large map drew other than one block"
# The tile (3, 2) untinted in its sprite's colour: world (200 + 96, 150 + 64), screen pixel (296, 640 - 214).
pixel_is "$bundle/shot.png" 296 426 250 230 200 || fail "the large map's one tile is not drawn"
damage "up to date"
run_bundle "$bundle" 120 --screen 480x320@2 --frames 2 --virtual-time --frame-clock 0.05 --frame-stats
expect_status "$status" 0 "tavix-player with a map stored as built"
expect_clean_log
no_sanitizer_report "up to date"
grep -q "frame-stats: frame 1 draw calls 0 " <<<"$output" || fail "a map stored as built was built at wake"
echo "PASS"
