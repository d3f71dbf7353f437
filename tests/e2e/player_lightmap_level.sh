#!/usr/bin/env bash
# tavix-player on a Data folder whose first level holds lightmap settings (dual lightmaps of two textures), a
# lightmapped renderer and a light probe group, with an additive level beside it, all built by tavix-data: the dump
# shows the settings as described, and the player loads the level and draws three frames with no error line.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
descriptions="$3"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT

ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
mkdir -p "$bundle/Data"
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" || fail "metadata not written"
for file in mainData level0; do
    build_level "$tool" "$descriptions/$file.json" "$bundle/Data/$file" || fail "tavix-data could not build $file"
done
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
python3 - "$dump" <<'PY' || fail "the lightmap settings are not in the level as described"
import json, sys
objects = json.loads(sys.argv[1])["objects"]
by_path = {o["pathID"]: o for o in objects}
settings = [o for o in objects if o["class"] == "LightmapSettings"]
assert len(settings) == 1, settings
fields = settings[0]["fields"]
assert list(fields) == ["m_LightProbes", "m_Lightmaps", "m_LightmapsMode", "m_BakedColorSpace",
                        "m_UseDualLightmapsInForward"], list(fields)
assert fields["m_LightmapsMode"] == 1 and fields["m_UseDualLightmapsInForward"] is True
lightmaps = fields["m_Lightmaps"]
assert len(lightmaps) == 2, lightmaps
def texture_name(ref):
    return by_path[ref["pathID"]]["fields"]["m_Name"]
assert texture_name(lightmaps[0]["m_Lightmap"]) == "LitFar"
assert texture_name(lightmaps[0]["m_IndirectLightmap"]) == "LitNear"
assert texture_name(lightmaps[1]["m_Lightmap"]) == "LitNear"
assert [o["class"] for o in objects].count("LightProbeGroup") == 1
PY

run_bundle "$bundle" 60 --screen 160x120@1 --frames 3 --virtual-time --screenshot "$bundle/last.png"
expect_status "$status" 0 "tavix-player"
grep -qE "\(Filename: [^)]*render/" <<<"$output" && fail "an error line from the render code"
grep -qiE "lightmap|Could not produce class|could not be read" <<<"$output" && fail "a line about the lightmaps or an unread object"
expect_line "-> applicationDidBecomeActive()" "the player"
expect_clean_log
expect_graphics_api
# The camera cleared to its background (0.1, 0.2, 0.3): the level's scene is the one drawn.
E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" <<'PY' || fail "the presented frame is not the camera's background"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
for x, y in ((0, 0), (width - 1, height - 1)):
    r, g, b = rows[y][x * 4:x * 4 + 3]
    if max(abs(r - 26), abs(g - 51), abs(b - 77)) > 2:
        print(f"pixel {x},{y} is {r} {g} {b}, expected 26 51 77")
        sys.exit(1)
PY
echo "PASS"
