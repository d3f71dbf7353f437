#!/usr/bin/env bash
# A level of real-time shadows (tests/fixtures/shadow_level: a floor, a cube over it under a directional light with
# hard shadows, a second cube under a spot light with shadows of strength 0.8, and a quality level with shadows on
# and a shadow distance past the floor), built by tavix-data and
# played by tavix-player: every frame renders the light's shadow map for the camera with the cube among its
# casters. The player must run its frames with no error line, and its screenshot must show the cube's shadow on
# the floor where the description's camera and sun put it; with the sun's shadow type 0 the floor is lit there.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT
# A home of its own: the player's program-binary cache is not shared with the players other tests run meanwhile.
export HOME="$bundle/home"
mkdir -p "$HOME"
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

run_bundle "$bundle" 240 --screen 160x120@1 --frames 3 --virtual-time --screenshot "$bundle/last.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api
grep -qE "AddressSanitizer|LeakSanitizer|runtime error:" <<<"$output" && fail "a sanitizer report"
grep -qE "\(Filename: [^)]*(render|shaders|textures|gfx)/" <<<"$output" && fail "an error line from the render code"

# From the description's numbers alone (shadow_floor.py): the floor's pixels in and out of each light's shadow.
# shadowed.txt gets the pixels of this run in the sun's shadow, so the run without the sun's shadows can check
# that those pixels changed.
check_floor() {
    python3 "$(dirname "$0")/shadow_floor.py" "$1" "$2" "$3"
}
check_floor "$bundle/last.png" "$description" shadows || fail "the cube's shadow is not where the description puts it"

# The same level with the sun's shadow type 0: no shadow on the floor.
python3 - "$description" "$bundle/unshadowed.json" <<'PY' || fail "no level without shadows"
import json, sys
level = json.load(open(sys.argv[1]))
for o in level["objects"]:
    if o.get("id") == "sunL":
        o["fields"]["m_Shadows"]["m_Type"] = 0
json.dump(level, open(sys.argv[2], "w"))
PY
cp "$(dirname "$description")/cookie.png" "$bundle/" || fail "no spot cookie beside the description"
plain="$(level_bundle "$player" "$tool" "$bundle/unshadowed.json")" || exit 1
trap 'rm -rf "$bundle" "$plain"' EXIT
mkdir -p "$plain/home"
cp "$resources" "$plain/Data/tavix default resources" || fail "no built-in resources"
HOME="$plain/home" run_bundle "$plain" 240 --screen 160x120@1 --frames 3 --virtual-time --screenshot "$plain/last.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
cp "$bundle/shadowed.txt" "$plain/shadowed.txt"
check_floor "$plain/last.png" "$bundle/unshadowed.json" none || fail "a shadow without a shadow type"
echo "PASS"
