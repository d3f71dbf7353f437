#!/usr/bin/env bash
# Meshes cooked for physics while tavix-player loads a level built by tavix-data (tests/fixtures/mesh_cooking_level:
# two meshes stored with usage flags 3, cooked as triangles and as a convex hull on the loading thread): "Empty" has
# no triangles and cooks to nothing in silence; "Broken" gets a NaN point in its built file (its vertex x 777.25),
# and each of its two cookings is refused with one line naming it. Nothing says that cooked data is truncated.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
python3 - "$bundle/Data/mainData" <<'PY' || fail "the broken mesh's point was not found"
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
bits = struct.pack("<f", 777.25)
assert data.count(bits) == 1, data.count(bits)
at = data.find(bits)
data[at:at + 4] = struct.pack("<I", 0x7FC00000)
open(path, "wb").write(data)
PY

run_bundle "$bundle" 60 --virtual-time --frames 3
expect_status "$status" 0 "tavix-player"
grep -q "cooked data is truncated" <<<"$output" && fail "a cooking that gave nothing was read as truncated data"
refused="$(grep -c "^Collision mesh 'Broken' couldn't be cooked: " <<<"$output")"
[ "$refused" -eq 2 ] || fail "$refused lines about the broken mesh, expected one for each of its two cookings"
grep -q "'Empty'" <<<"$output" && fail "a line about the mesh with no triangles"
[ "$(grep -cE "\(Filename: [^)]*physics/" <<<"$output")" -eq 2 ] || fail "physics lines besides the two refusals"
echo "PASS"
