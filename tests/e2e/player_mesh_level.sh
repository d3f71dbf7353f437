#!/usr/bin/env bash
# tavix-player on a Data folder whose first level holds skinned meshes with blend shapes, one stored plain and one
# packed at level 2, and a mesh of half-precision uvs, all built by tavix-data: the level loads and runs three frames
# with no error line. Then the same file with one stored index moved past the vertices: the player names the
# refused mesh in one line and still runs.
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
"$tool" build "$description" "$bundle/Data/mainData" || fail "tavix-data could not build the level"
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
grep -qF '"m_Name": "SkinnedPacked"' <<<"$dump" || fail "the packed mesh is not in the level"

output="$(cd "$bundle" && timeout 60 ./tavix-player --frames 3 --virtual-time 2>&1)"
status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
# The start-up lookups of script methods report their own lines; none may come from the meshes' code or name one.
grep -qE "\(Filename: [^)]*render/" <<<"$output" && fail "an error line from the render code"
grep -qE "^Mesh |^Vertex data|refused:" <<<"$output" && fail "an error line about a mesh"
grep -qx -- "-> applicationDidBecomeActive()" <<<"$output" || fail "did not become active"

# The plain mesh's index buffer (12 bytes: 0 1 2 1 2 1) with its third index made 9.
python3 - "$bundle/Data/mainData" <<'PY' || fail "index buffer not found"
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
at = data.find(bytes([12, 0, 0, 0, 0, 0, 1, 0, 2, 0, 1, 0, 2, 0, 1, 0]))
if at < 0:
    sys.exit(1)
data[at + 8] = 9
open(path, "wb").write(data)
PY
output="$(cd "$bundle" && timeout 60 ./tavix-player --frames 3 --virtual-time 2>&1)"
status=$?
echo "$output"
[ "$status" -eq 0 ] || fail "exit status $status with a refused mesh, expected 0"
[ "$(grep -c "refused:" <<<"$output")" -eq 1 ] || fail "not one refusal line"
grep -qF "Mesh 'SkinnedPlain' refused: index 9 at byte 4 is not below the vertex count 3 (m_IndexBuffer)" \
    <<<"$output" || fail "no line naming the refused mesh"
echo "PASS"
