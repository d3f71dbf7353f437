#!/usr/bin/env bash
# tavix-player on a Data folder whose first level holds a camera and four quads (game object, transform, mesh
# filter, mesh renderer) sharing one mesh and one flat red material, built by tavix-data (one filter names its mesh
# under the older field name m_LodMesh): the level runs 30 frames with no error line, and the presented frame shows the three unit quads in a row and the stretched quad above them
# covering its scaled rectangle, over the camera's blue background. The quads reach the screen through the camera's
# scene render loop, the pass apply and the mesh renderers' batch routine.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
mkdir -p "$bundle/Data"
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"
# The pixels of its textures lie in the resource file beside it.
cp "$resources.resS" "$bundle/Data/tavix default resources.resS" || fail "no built-in resource pixels"
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" || fail "metadata not written"
build_level "$tool" "$description" "$bundle/Data/mainData" || fail "tavix-data could not build the level"
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
python3 - "$dump" <<'PY' || fail "the filters and renderers are not in the level as described"
import json, sys
objects = json.loads(sys.argv[1])["objects"]
filters = [o["fields"] for o in objects if o["class"] == "MeshFilter"]
renderers = [o["fields"] for o in objects if o["class"] == "MeshRenderer"]
assert len(filters) == 4 and len(renderers) == 4, (len(filters), len(renderers))
assert all(f["m_Mesh"]["pathID"] == 42 for f in filters), filters
assert all(r["m_Materials"][0]["pathID"] == 41 for r in renderers), renderers
PY

run_bundle "$bundle" 120 --screen 160x120@1 --frames 30 --virtual-time --screenshot "$bundle/last.png"
[ "$status" -eq 0 ] || fail "exit status $status, expected 0"
grep -qE "\(Filename: [^)]*render/" <<<"$output" && fail "an error line from the render code"
grep -qE "could not be loaded|^Shader error|not installed|is not set|refused" <<<"$output" && fail "an error line"
grep -qx -- "-> applicationDidBecomeActive()" <<<"$output" || fail "did not become active"
expect_graphics_api
expect_no_stub_slot
# 15 pixels per unit with the camera's orthographic size 4 on 120 rows; world (0, 0) is pixel (80, 60).
E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" <<'PY' || fail "the presented frame does not show the quads"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
def pixel(wx, wy):
    x, y = int(80 + 15 * wx), int(60 - 15 * wy)
    return tuple(rows[y][x * 4:x * 4 + 3])
red, blue = (255, 0, 0), (0, 0, 255)
cases = [((-3, -1), red), ((0, -1), red), ((3, -1), red),            # the row of unit quads
         ((-1.5, -1), blue), ((1.5, -1), blue), ((0, 0.2), blue),    # between and above them
         ((-1.3, 2), red), ((1.3, 2), red), ((0, 2.4), red),         # inside the stretched quad's 3 x 1
         ((-1.7, 2), blue), ((1.7, 2), blue), ((0, 2.7), blue)]      # just outside it
bad = [(where, pixel(*where), want) for where, want in cases
       if max(abs(p - w) for p, w in zip(pixel(*where), want)) > 2]
if bad:
    print("wrong pixels:", bad)
    sys.exit(1)
PY
echo "PASS"
