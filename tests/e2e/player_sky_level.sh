#!/usr/bin/env bash
# tavix-player on a Data folder whose "mainData" holds the level's RenderSettings and HaloManager, built by
# tavix-data: both classes are registered in the player, the file's halo manager becomes the level's (a second one
# in the file is reported as one too many), and the camera, clearing with the sky, shows the render settings'
# six-sided sky: looking along +Z it sees the front face's picture.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
skyShader="$4"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
# The description names the sky shader's text beside it.
mkdir -p "$work/source"
cp "$description" "$work/source/mainData.json" && cp "$skyShader" "$work/source/Skybox-6Sided.shader" ||
    fail "cannot copy the description and the sky shader"

classes="$("$player" --list-classes)" || fail "tavix-player --list-classes failed"
grep -qx "104 RenderSettings" <<<"$classes" || fail "the player does not register RenderSettings"
grep -qx "127 HaloManager" <<<"$classes" || fail "the player does not register HaloManager"
tool_classes="$("$tool" classes --ids)" || fail "tavix-data classes --ids failed"
[ "$classes" = "$tool_classes" ] || fail "the player and tavix-data register different classes"

bundle="$(level_bundle "$player" "$tool" "$work/source/mainData.json")" || exit 1
mv "$bundle" "$work/bundle" && bundle="$work/bundle"

dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the level"
python3 - "$dump" <<'PY' || fail "the level's managers are not as described"
import json, sys
objects = {o["pathID"]: o for o in json.loads(sys.argv[1])["objects"]}
settings = objects[11]
assert settings["class"] == "RenderSettings" and settings["classID"] == 104, settings
fields = settings["fields"]
assert fields["m_Fog"] is True and fields["m_FogMode"] == 1 and fields["m_LinearFogEnd"] == 40, fields
assert fields["m_SkyboxMaterial"] == {"file": 0, "pathID": 20}, fields["m_SkyboxMaterial"]
assert fields["m_HaloStrength"] == 0.75, fields["m_HaloStrength"]
halo = objects[12]
assert halo["class"] == "HaloManager" and halo["classID"] == 127 and not halo.get("fields"), halo
PY

run_bundle "$bundle" 60 --screen 160x120@1 --frames 3 --virtual-time --screenshot "$bundle/last.png"
expect_status "$status" 0 "tavix-player"
grep -qE "\(Filename: [^)]*(render|shaders|textures)/" <<<"$output" && fail "an error line from the render code"
grep -qE "Could not produce class|Multiple managers|GLSL error" <<<"$output" && fail "a line about the level's objects"
grep -qx -- "-> applicationDidBecomeActive()" <<<"$output" || fail "did not become active"
expect_clean_log
expect_graphics_api
# The camera at the origin looks along +Z: the middle of the frame and a point up and right of it (rays still
# hitting the +Z face: with a 60 degree view, a ray through (x, y) of the frame's half-extents is
# (x * tan 30 * 4/3, y * tan 30, 1)) show the front picture, never the background colour.
E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" <<'PY' || fail "the frame does not show the front face of the sky"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
expected = (230, 40, 40)
for x, y in ((width // 2, height // 2), (width * 3 // 4, height // 4)):
    r, g, b = rows[y][x * 4:x * 4 + 3]
    if max(abs(r - expected[0]), abs(g - expected[1]), abs(b - expected[2])) > 2:
        print(f"pixel {x},{y} is {r} {g} {b}, expected {expected}")
        sys.exit(1)
PY

# A second halo manager in the file: the level takes one, and says there were more.
python3 - "$work/source/mainData.json" <<'PY' || fail "cannot write the description with two halo managers"
import json, sys
path = sys.argv[1]
description = json.load(open(path))
description["objects"].append({"class": "HaloManager", "pathID": 40})
json.dump(description, open(path, "w"))
PY
build_level "$tool" "$work/source/mainData.json" "$bundle/Data/mainData" || fail "tavix-data could not build two managers"
run_bundle "$bundle" 60 --screen 160x120@1 --frames 1 --virtual-time
expect_status "$status" 0 "tavix-player with two halo managers"
[ "$(grep -c "Multiple managers are loaded of type: HaloManager" <<<"$output")" -eq 1 ] ||
    fail "two halo managers in the level were not reported once"
grep -q "Multiple managers are loaded of type: RenderSettings" <<<"$output" && fail "one render settings reported twice"
echo "PASS"
