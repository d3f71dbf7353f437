#!/usr/bin/env bash
# tavix-player on the game's build/Data starts from the boot scene, whose boot loader has the account scene in place
# before the first frame is presented: that frame shows the account scene's camera colour and its intro title at the
# start of its clip. Every expected colour comes from content/: the camera's clear colour outside the title, the
# title art's background hue inside it beside its label, placed through the sprite's pixel size, the clip's first
# scale and the camera.
set -uo pipefail
player="$1"
data="$2"
source_dir="$3"
source "$(dirname "$0")/lib.sh"
bundle="$(make_bundle "$player" "$data")"
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --screen 300x400@1 --virtual-time --frames 2 --screenshot "$bundle/first.png"
expect_status "$status" 0 "tavix-player on the boot scene"
expect_clean_log
grep -qE "refused|^Shader error|GLSL error|not found|OpenGLES error" <<<"$output" && fail "an error line"
grep -q "presented frame 1 written" <<<"$output" || fail "the first frame was not the one written"

E2E_DIR="$(dirname "$0")" python3 - "$bundle/first.png" "$source_dir/content" <<'PY' || fail "the first frame does not look as described"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from scene_colours import Expectations, Screenshot, rgb, to8
shot_path, content = sys.argv[1:3]
scene = {o["id"]: o for o in json.load(open(os.path.join(content, "scenes/Account.json")))["objects"]}
art = {i["name"]: i for i in json.load(open(os.path.join(content, "art/account.json")))["images"]}["account_title"]
camera, camera_position = scene["cameraC"]["fields"], scene["cameraT"]["fields"]["m_LocalPosition"]
shot = Screenshot(shot_path, camera, camera_position)
check = Expectations()
def hex8(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
# The clip's first key scales the title; the collection sizes its sprites in pixels, centred on the transform.
scale = scene["introClip"]["fields"]["m_ScaleCurves"][0]["curve"]["m_Curve"][0]["value"]["x"]
position = scene["introT"]["fields"]["m_LocalPosition"]
def world(px, py):
    return (position["x"] + (px - art["width"] / 2) * scale, position["y"] + (art["height"] / 2 - py) * scale)
clear = to8(rgb(camera["m_BackGroundColor"]))
check.expect("the camera's colour at the top left", shot.at_pixel(1, 1), clear, 2)
check.expect("the camera's colour below the title", shot.at_world(*world(art["width"] / 2, art["height"] + 20)), clear, 2)
outline = next(s for s in art["shapes"] if s["kind"] == "rect")["outline"]
for px, py in [(outline + 10, art["height"] / 2), (art["width"] - outline - 10, art["height"] / 2)]:
    check.expect(f"the title's background at {px}, {py}", shot.at_world(*world(px, py)), hex8(art["background"]), 3)
sys.exit(check.report())
PY

echo "PASS"
