#!/usr/bin/env bash
# tavix-player on the game's build/Data plays the boot scene: its first frame on virtual time (the boot loader's
# load of the account scene completes by the next one) shows the boot art where the scene's sprite puts it. Every
# expected colour comes from content/: the camera's clear colour outside the art, the art description's background
# hue inside it and its label box's colour beside the label, each placed through the sprite's pixels per unit and
# the camera.
set -uo pipefail
player="$1"
data="$2"
source_dir="$3"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --screen 300x400@1 --virtual-time --frames 1 --screenshot "$bundle/boot.png"
expect_status "$status" 0 "tavix-player on the boot scene"
expect_clean_log
grep -qE "refused|^Shader error|GLSL error|not found|OpenGLES error" <<<"$output" && fail "an error line"

E2E_DIR="$(dirname "$0")" python3 - "$bundle/boot.png" "$source_dir/content" <<'PY' || fail "the boot scene does not look as described"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from scene_colours import Expectations, Screenshot, rgb, to8
shot_path, content = sys.argv[1:3]
scene = {o["id"]: o for o in json.load(open(os.path.join(content, "scenes/Boot.json")))["objects"]}
shared = {o["id"]: o for o in json.load(open(os.path.join(content, "shared/sharedassets0.json")))["objects"]}
art = json.load(open(os.path.join(content, "art/boot.json")))["images"][0]
camera, camera_position = scene["cameraC"]["fields"], scene["cameraT"]["fields"]["m_LocalPosition"]
sprite = shared["bootSprite"]["fields"]
shot = Screenshot(shot_path, camera, camera_position)
check = Expectations()
def hex8(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
# A point of the picture (pixels from its top-left corner) in the world: the sprite is centred on its transform.
position = scene["artT"]["fields"].get("m_LocalPosition", {"x": 0, "y": 0})
ppu = sprite["m_PixelsToUnits"]
def world(px, py):
    return (position["x"] + (px - art["width"] / 2) / ppu, position["y"] + (art["height"] / 2 - py) / ppu)
background = hex8(art["background"])
box = next(s for s in art["shapes"] if s["kind"] == "rect" and "outline" not in s)
outline = next(s for s in art["shapes"] if s["kind"] == "rect" and "outline" in s)
inset = outline["outline"] + 2
clear = to8(rgb(camera["m_BackGroundColor"]))
check.expect("the camera's colour at the top left", shot.at_pixel(1, 1), clear, 2)
check.expect("the camera's colour below the art", shot.at_world(*world(art["width"] / 2, art["height"] + 8)), clear, 2)
for px, py in [(6, 6), (art["width"] - 6, art["height"] - 6), (art["width"] / 2, box["y"] / 2)]:
    check.expect(f"the background hue at {px}, {py}", shot.at_world(*world(px, py)), background, 3)
for px, py in [(box["x"] + inset, box["y"] + inset), (box["x"] + box["width"] - inset, box["y"] + box["height"] - inset)]:
    check.expect(f"the label box at {px}, {py}", shot.at_world(*world(px, py)), hex8(box["colour"]), 3)
sys.exit(check.report())
PY

echo "PASS"
