#!/usr/bin/env bash
# The worked scene of docs/data-format.md, built by tavix-data against the default scene's Data folder (the game's
# metadata and its mainData's assembly list): it builds, its dump is in the short forms the page describes, and the
# dump builds again to identical bytes. The default scene's data files do the same.
set -uo pipefail
tool="$1"
page="$2"
data="$3"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$folder/Data"
cp -r "$data/Managed" "$data/mainData" "$folder/Data/" || fail "no game Data folder at $data"
# The JSON block after the "worked scene" marker.
awk '/<!-- worked scene -->/ { found = 1; next }
     found && /^```json/ { inside = 1; next }
     inside && /^```/ { exit }
     inside { print }' "$page" >"$folder/level1.json"
[ -s "$folder/level1.json" ] || fail "no worked scene in $page"

"$tool" build "$folder/level1.json" "$folder/Data/level1" || fail "the worked scene does not build"
"$tool" dump "$folder/Data/level1" >"$folder/dump.json" || fail "the built scene does not dump"
cat "$folder/dump.json"
grep -qF '"component": {' "$folder/dump.json" || fail "components are not dumped by reference alone"
grep -qF '"m_Children"' "$folder/dump.json" && fail "the children list is dumped though the fathers give it"
grep -qF '"m_IsActive": true' "$folder/dump.json" || fail "game objects are not active by default"
grep -qF '"m_Partner": {' "$folder/dump.json" || fail "no partner reference"
"$tool" build "$folder/dump.json" "$folder/Data/level1-again" || fail "the dump does not build"
cmp "$folder/Data/level1" "$folder/Data/level1-again" || fail "the dump builds other bytes"

# The worked physics scene: it builds, and its dump builds the same bytes again.
awk '/<!-- worked physics scene -->/ { found = 1; next }
     found && /^```json/ { inside = 1; next }
     inside && /^```/ { exit }
     inside { print }' "$page" >"$folder/physics.json"
[ -s "$folder/physics.json" ] || fail "no worked physics scene in $page"
"$tool" build "$folder/physics.json" "$folder/Data/physics" || fail "the worked physics scene does not build"
"$tool" dump "$folder/Data/physics" >"$folder/physics-dump.json" || fail "the built physics scene does not dump"
grep -qF '"class": "BoxCollider"' "$folder/physics-dump.json" || fail "the physics scene has no box collider"
"$tool" build "$folder/physics-dump.json" "$folder/Data/physics-again" || fail "the physics dump does not build"
cmp "$folder/Data/physics" "$folder/Data/physics-again" || fail "the physics dump builds other bytes"

# The worked cloth scene: it builds, its dump names both cloth classes, and the dump builds the same bytes again.
awk '/<!-- worked cloth scene -->/ { found = 1; next }
     found && /^```json/ { inside = 1; next }
     inside && /^```/ { exit }
     inside { print }' "$page" >"$folder/cloth.json"
[ -s "$folder/cloth.json" ] || fail "no worked cloth scene in $page"
"$tool" build "$folder/cloth.json" "$folder/Data/cloth" || fail "the worked cloth scene does not build"
"$tool" dump "$folder/Data/cloth" >"$folder/cloth-dump.json" || fail "the built cloth scene does not dump"
grep -qF '"class": "InteractiveCloth"' "$folder/cloth-dump.json" || fail "the cloth scene has no interactive cloth"
grep -qF '"class": "ClothRenderer"' "$folder/cloth-dump.json" || fail "the cloth scene has no cloth renderer"
grep -qF '"m_TearFactor": 0.5' "$folder/cloth-dump.json" || fail "the cloth's tear factor is not dumped"
"$tool" build "$folder/cloth-dump.json" "$folder/Data/cloth-again" || fail "the cloth dump does not build"
cmp "$folder/Data/cloth" "$folder/Data/cloth-again" || fail "the cloth dump builds other bytes"

for file in mainData level0; do
    # A dump names the resource file beside the asset file (pixels of the scene's textures): it lies beside the dump.
    [ -f "$data/$file.resS" ] && cp "$data/$file.resS" "$folder/"
    "$tool" dump "$data/$file" >"$folder/$file.json" || fail "the game's $file does not dump"
    "$tool" build "$folder/$file.json" "$folder/Data/$file-again" || fail "the dump of the game's $file does not build"
    cmp "$data/$file" "$folder/Data/$file-again" || fail "the dump of the game's $file builds other bytes"
done
# The worked clip: it builds, and its dump builds the same bytes again.
awk '/<!-- worked clip -->/ { found = 1; next }
     found && /^```json/ { inside = 1; next }
     inside && /^```/ { exit }
     inside { print }' "$page" >"$folder/clip.json"
[ -s "$folder/clip.json" ] || fail "no worked clip in $page"
"$tool" build "$folder/clip.json" "$folder/clip.assets" || fail "the worked clip does not build"
"$tool" dump "$folder/clip.assets" >"$folder/clip-dump.json" || fail "the built clip does not dump"
grep -qF '"functionName": "Footstep"' "$folder/clip-dump.json" || fail "the worked clip lost its event"
"$tool" build "$folder/clip-dump.json" "$folder/clip-again.assets" || fail "the clip's dump does not build"
cmp "$folder/clip.assets" "$folder/clip-again.assets" || fail "the clip's dump builds other bytes"

# The worked sprite collection, over the sprite level's images: it builds, its dump holds the atlas, the material
# and a record per image, and the dump builds the same bytes again.
awk '/<!-- worked sprite collection -->/ { found = 1; next }
     found && /^```json/ { inside = 1; next }
     inside && /^```/ { exit }
     inside { print }' "$page" >"$folder/collection.json"
[ -s "$folder/collection.json" ] || fail "no worked sprite collection in $page"
cp -r "$(dirname "$0")/../fixtures/sprite_collection_level/images" "$folder/" || fail "no sprite images"
"$tool" build "$folder/collection.json" "$folder/Data/collection" || fail "the worked sprite collection does not build"
"$tool" dump "$folder/Data/collection" >"$folder/collection-dump.json" || fail "the built collection does not dump"
grep -qF '"m_Name": "Things Atlas"' "$folder/collection-dump.json" || fail "the collection has no atlas"
[ "$(grep -c '"vertexPositions"' "$folder/collection-dump.json")" -eq 3 ] || fail "not one record per image"
grep -qF '"colliderKind": 3' "$folder/collection-dump.json" || fail "the mesh collider is not stored"
cp "$folder/Data/collection.resS" "$folder/" || fail "the atlas has no resource file"
"$tool" build "$folder/collection-dump.json" "$folder/Data/collection-again" || fail "the collection's dump does not build"
cmp "$folder/Data/collection" "$folder/Data/collection-again" || fail "the collection's dump builds other bytes"

# Every "`Name` (class N" of the page is the number the tool registers the class under.
"$tool" classes >"$folder/classes.txt" || fail "tavix-data classes failed"
python3 - "$page" "$folder/classes.txt" <<'PY' || fail "the page gives class numbers the tool does not"
import re, sys
page = open(sys.argv[1]).read()
registered = {m.group(1): int(m.group(2)) for m in re.finditer(r"^\s*(\w+) \((\d+)\)$", open(sys.argv[2]).read(), re.M)}
named = [(m.group(1), int(m.group(2))) for m in re.finditer(r"`(\w+)` \(class (\d+)", page)]
if not named:
    sys.exit("no class numbers on the page")
wrong = [f"{name}: page {number}, tool {registered.get(name)}" for name, number in named if registered.get(name) != number]
if wrong:
    sys.exit("; ".join(wrong))
PY
echo "PASS"
