#!/usr/bin/env bash
# The default scene (tests/fixtures/default_scene/mainData.json) on screen: a camera clearing to its colour, a lit ground and a sprite.
# Played as it is, the sprite is where the description puts it; played with a finger put down and dragged, the
# sprite (Game.TouchFollower, through the script API's touches and camera) is under the finger's last point and
# its first place is background again. Every expected colour and place comes from the description's numbers.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
data="$2"
description="$3"
bundle="$(make_bundle "$player" "$data")"
trap 'rm -rf "$bundle"' EXIT

# Points on a scale-1 screen are pixels; x from the left, y from the top.
cat >"$bundle/touches.txt" <<'TOUCHES'
f3 began 0 150 40
f4 moved 0 100 120
f5 moved 0 60 200
f7 ended 0 60 200
TOUCHES

run_bundle "$bundle" 120 --screen 200x300@1 --frames 10 --virtual-time --screenshot "$bundle/still.png"
expect_status "$status" 0 "tavix-player (no touch)"
expect_clean_log
grep -qE "refused|^Shader error|GLSL error|not found|OpenGLES error" <<<"$output" && fail "an error line"
run_bundle "$bundle" 120 --screen 200x300@1 --frames 10 --virtual-time --touch-script "$bundle/touches.txt" \
    --screenshot "$bundle/touched.png"
expect_status "$status" 0 "tavix-player (a finger dragged)"
expect_clean_log

E2E_DIR="$(dirname "$0")" python3 - "$bundle" "$description" "$bundle/touches.txt" <<'PY' || fail "the default scene does not look as described"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from scene_colours import Expectations, Screenshot, lit_colour, rgb, to8
bundle, description, touches = sys.argv[1:4]
objects = {o.get("id"): o for o in json.load(open(description))["objects"]}
def fields(name): return objects[name]["fields"]
camera, camera_position = fields("cameraC"), fields("cameraT")["m_LocalPosition"]
check = Expectations()

background = to8(rgb(camera["m_BackGroundColor"]))
albedo = rgb(fields("grass")["m_SavedProperties"]["m_Colors"][0]["second"])
lit = lit_colour(albedo, rgb(fields("render")["m_AmbientLight"]), fields("sunL"), fields("sunT")["m_LocalRotation"],
                 objects["groundMesh"]["geometry"]["normals"][0])
ground = fields("groundT")
gx, gy = ground["m_LocalPosition"]["x"], ground["m_LocalPosition"]["y"]
gw, gh = ground["m_LocalScale"]["x"], ground["m_LocalScale"]["y"]   # the mesh spans -1..1
tint = to8(rgb(fields("heroR")["m_Color"]))
hero = fields("heroT")["m_LocalPosition"]

shots = {name: Screenshot(os.path.join(bundle, name), camera, camera_position) for name in ("still.png", "touched.png")}
for name, shot in shots.items():
    check.expect(name + " top-left corner", shot.at_pixel(1, 1), background, 2)
    check.expect(name + " bottom-right corner", shot.at_pixel(shot.width - 2, shot.height - 2), background, 2)
    for fx, fy in [(0, 0), (-0.8, -0.7), (0.8, 0.7)]:
        check.expect(name + " ground at %.1f, %.1f" % (fx, fy), shot.at_world(gx + fx * gw, gy + fy * gh), lit, 3)
    check.expect(name + " left of the ground", shot.at_world(gx - gw - 0.2, gy), background, 2)

check.expect("sprite where described", shots["still.png"].at_world(hero["x"], hero["y"]), tint, 3)
# The finger's last point, in pixels from the top left (scale 1).
last = [line.split() for line in open(touches) if line.strip() and not line.startswith("#")][-1]
check.expect("sprite under the finger", shots["touched.png"].at_pixel(float(last[3]), float(last[4])), tint, 3)
check.expect("sprite's first place", shots["touched.png"].at_world(hero["x"], hero["y"]), background, 2)
sys.exit(check.report())
PY
echo "PASS"
