#!/usr/bin/env bash
# tavix-player on a Data folder whose mainData holds a 16x16 texture of a disc and a sprite of it described with
# "mesh": "tight", built by tavix-data: the sprite is stored with the triangles of the disc's outline (not a quad)
# and UVs from its transform, and the player loads it and runs three frames with no error line.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
mkdir -p "$bundle/Data"
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" || fail "metadata not written"
build="$("$tool" build "$description" "$bundle/Data/mainData" 2>&1)"
if [ $? -ne 0 ]; then
    echo "$build"
    fail "tavix-data could not build the level"
fi
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
DUMP="$dump" python3 - <<'PY' || fail "the sprite is not stored with its outline's triangles"
import json, os
objects = json.loads(os.environ["DUMP"])["objects"]
rd = [o for o in objects if o["class"] == "Sprite"][0]["fields"]["m_RD"]
vertices, indices = rd["vertices"], rd["indices"]
assert len(vertices) > 4, len(vertices)
assert len(indices) % 3 == 0 and len(indices) >= 3 * (len(vertices) - 2), len(indices)
assert all(0 <= i < len(vertices) for i in indices)
assert rd["settingsRaw"] == 128
# Pivot at the texture's centre, 16 pixels a unit: the disc (radius 5, 6 with the extrusion) lies within 0.5 units.
assert all(abs(v["pos"]["x"]) <= 0.5 and abs(v["pos"]["y"]) <= 0.5 for v in vertices)
assert rd["uvTransform"] == {"x": 16, "y": 8, "z": 16, "w": 8}, rd["uvTransform"]
PY

output="$(cd "$bundle" && timeout 60 ./tavix-player --frames 3 --virtual-time 2>&1)"
status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
grep -qE "\(Filename: [^)]*textures/" <<<"$output" && fail "an error line from the texture code"
grep -qE "^Sprite |^Texture |keeps no|couldn't be loaded|outline generation" <<<"$output" &&
    fail "an error line about the texture or the sprite"
grep -qx -- "-> applicationDidBecomeActive()" <<<"$output" || fail "did not become active"
echo "PASS"
