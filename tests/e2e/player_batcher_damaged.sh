#!/usr/bin/env bash
# Bad batches in the player: the level of tests/fixtures/batcher_shapes_level is built, dumped, its first batch
# damaged and the level built again, once per damage: an entry whose sprite index lies past its collection, a text
# entry whose text record is missing, a text record without its font, the batch's object without its mesh filter, and
# as version-2 data a parent index past the entries and two entries that are each other's parent. Each bad build
# raises the runtime's error once at wake, logged, and leaves the batch drawing nothing while the level's other batch
# draws on; the parent cycle is no error and the batch draws. Every run plays all its frames and exits 0, and no
# sanitizer speaks.
set -uo pipefail
player="$1"
tool="$2"
data="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

bundle=""
trap 'rm -rf "$bundle"' EXIT

# damage WHAT: a fresh bundle whose mainData is the level's dump damaged as WHAT says.
damage() {
    local what="$1"
    rm -rf "$bundle"
    bundle="$(make_bundle "$player" "$data")" || exit 1
    copy_builtin_resources "$bundle" "$resources"
    "$tool" dump "$bundle/Data/mainData" >"$bundle/dump.json" || fail "the level does not dump"
    python3 - "$bundle/dump.json" "$what" <<'PY' || fail "the level could not be damaged ($what)"
import json, sys
path, what = sys.argv[1:3]
document = json.load(open(path))
objects = document["objects"]
owner = next(o for o in objects if o["class"] == "GameObject" and o["fields"]["m_Name"] == "Batch")
batch = next(o for o in objects if o["class"] == "MonoBehaviour" and "batchScale" in o["fields"]
             and o["fields"]["m_GameObject"]["pathID"] == owner["pathID"])["fields"]
entries = batch["entries"]
by_name = {e["name"]: e for e in entries}
if what == "sprite index past the collection":
    by_name["panel"]["spriteIndex"] = 99
elif what == "text record missing":
    by_name["label"]["textDataIndex"] = len(batch["textData"]) + 3
elif what == "font missing":
    batch["textData"][0]["font"] = {"file": 0, "pathID": 0}
elif what == "no mesh filter":
    filter_id = next(o["pathID"] for o in objects if o["class"] == "MeshFilter"
                     and o["fields"]["m_GameObject"]["pathID"] == owner["pathID"])
    owner["fields"]["m_Component"] = [c for c in owner["fields"]["m_Component"]
                                      if c["component"]["pathID"] != filter_id]
    document["objects"] = [o for o in objects if o["pathID"] != filter_id]
else:
    # Version-2 data: every entry a plain sprite of the shared collection, chained by its parent links.
    shapes = next(e for e in entries if e["collection"]["pathID"] != 0)["collection"]
    batch["version"], batch["legacyCollection"] = 2, shapes
    if what == "parent past the entries":
        entries[1]["parentIndex"] = len(entries) + 40
    else:
        entries[0]["parentIndex"], entries[1]["parentIndex"] = 1, 0
json.dump(document, open(path, "w"), indent=1)
PY
    cp "$bundle/Data/mainData.resS" "$bundle/" 2>/dev/null
    "$tool" build "$bundle/dump.json" "$bundle/Data/mainData" || fail "the damaged level does not build ($what)"
    run_bundle "$bundle" 120 --screen 320x240@1 --frames 5 --virtual-time --frame-clock 0.05 --frame-stats \
        --screenshot "$bundle/shot.png"
    expect_status "$status" 0 "tavix-player ($what)"
    grep -qi "AddressSanitizer\|LeakSanitizer\|runtime error:" <<<"$output" && fail "a sanitizer report ($what)"
    grep -q "^frame-stats: frame 4 " <<<"$output" || fail "the frames did not go on ($what)"
}

# expect_error TEXT WHAT: the runtime's error once, and a batch that draws nothing; the level's other batch, of
# version-2 data, still draws its three material runs.
expect_error() {
    local text="$1" what="$2"
    [ "$(grep -c "^$text" <<<"$output")" -eq 1 ] || fail "not one \"$text\" ($what)"
    [ "$(grep -c "Exception" <<<"$output")" -eq 1 ] || fail "another script error besides the one raised ($what)"
    grep -q "^frame-stats: frame 4 draw calls 3 " <<<"$output" || fail "the abandoned batch draws ($what)"
}

damage "sprite index past the collection"
expect_error "IndexOutOfRangeException: Array index is out of range" "a sprite index past the collection"
damage "text record missing"
expect_error "IndexOutOfRangeException: Array index is out of range" "a missing text record"
damage "font missing"
expect_error "NullReferenceException" "a text record without its font"
damage "no mesh filter"
expect_error "NullReferenceException" "no mesh filter"
damage "parent past the entries"
expect_error "IndexOutOfRangeException: Array index is out of range" "a parent index past the entries"
damage "parent cycle"
expect_clean_log
grep -q "^frame-stats: frame 4 draw calls [4-9]" <<<"$output" || fail "the batch with a parent cycle draws nothing"
echo "PASS"
