#!/usr/bin/env bash
# The nested scene of docs/content.md, from the page's text: it builds the bytes of the plain form the page writes
# beside it, "tavix-data level" makes the same mainData of it, and its dump --nested nests the whole hierarchy and
# builds the same bytes again.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
tool="$1"
page="$2"
data="$3"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT

# block MARKER: the JSON block after the marker line.
block() {
    awk -v marker="<!-- $1 -->" '$0 == marker { found = 1; next }
         found && /^```json/ { inside = 1; next }
         inside && /^```/ { exit }
         inside { print }' "$page"
}
block "nested scene" >"$folder/nested.json"
block "nested scene, plain form" >"$folder/plain.json"
[ -s "$folder/nested.json" ] || fail "no nested scene in $page"
[ -s "$folder/plain.json" ] || fail "no plain form of the nested scene in $page"

"$tool" build "$folder/nested.json" "$folder/nested.assets" || fail "the nested scene does not build"
"$tool" build "$folder/plain.json" "$folder/plain.assets" || fail "its plain form does not build"
cmp "$folder/nested.assets" "$folder/plain.assets" || fail "the nested scene and its plain form build other bytes"

mkdir -p "$folder/level"
cp "$folder/nested.json" "$folder/level/level.json"
"$tool" level "$folder/level/level.json" "$data" >/dev/null || fail "tavix-data level refuses the nested scene"
cmp "$folder/level/Data/mainData" "$folder/plain.assets" || fail "the level's mainData is not the plain form's bytes"

"$tool" dump --nested "$folder/nested.assets" >"$folder/dump.json" || fail "the nested scene does not dump --nested"
cat "$folder/dump.json"
python3 - "$folder/dump.json" <<'PY' || fail "the dump does not nest the page's hierarchy"
import json, sys
dump = json.load(open(sys.argv[1]))
def names(nodes, above=""):
    for node in nodes:
        path = above + "/" + node.get("name", "?")
        yield path
        yield from names(node.get("children", []), path)
got = list(names(dump["gameObjects"]))
if got != ["/Ship", "/Ship/Mast", "/Ship/Mast/Flag"] or [o["class"] for o in dump["objects"]] != ["Material"]:
    sys.exit(f"nested {got}, plain {[o['class'] for o in dump['objects']]}")
PY
"$tool" build "$folder/dump.json" "$folder/again.assets" || fail "the nested dump does not build"
cmp "$folder/again.assets" "$folder/plain.assets" || fail "the nested dump builds other bytes"
echo "PASS"
