#!/usr/bin/env bash
# The game's own Data (content/mainData.json) on screen: a camera clearing to its colour, a lit ground and a sprite.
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
from png_rows import load
bundle, description, touches = sys.argv[1:4]
objects = {o.get("id"): o for o in json.load(open(description))["objects"]}
def fields(name): return objects[name]["fields"]
def rgb(c): return (c["r"], c["g"], c["b"])
def to8(c): return tuple(round(min(1.0, max(0.0, v)) * 255) for v in c)
camera, camT = fields("cameraC"), fields("cameraT")["m_LocalPosition"]
def picture(name):
    width, height, rows = load(os.path.join(bundle, name))
    scale = height / (2.0 * camera["orthographic size"])
    def at_pixel(x, y): return tuple(rows[int(y)][int(x) * 4:int(x) * 4 + 3])
    def at_world(wx, wy): return at_pixel(width / 2 + (wx - camT["x"]) * scale, height / 2 - (wy - camT["y"]) * scale)
    return width, height, at_pixel, at_world
bad = []
def expect(where, got, want, tolerance):
    if max(abs(g - w) for g, w in zip(got, want)) > tolerance:
        bad.append((where, got, want))

background = to8(rgb(camera["m_BackGroundColor"]))
# The ground: the lit shader's base pass, albedo x (ambient + 2 x light colour x intensity x n . l).
q = fields("sunT")["m_LocalRotation"]
x, y, z, w = q["x"], q["y"], q["z"], q["w"]
forward = (2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y))
normal = objects["groundMesh"]["geometry"]["normals"][0]
n_dot_l = max(0.0, sum(n * -f for n, f in zip(normal, forward)))
sun = fields("sunL")
ambient = rgb(fields("render")["m_AmbientLight"])
albedo = rgb(fields("grass")["m_SavedProperties"]["m_Colors"][0]["second"])
lit = to8([a * (amb + 2 * sun["m_Intensity"] * c * n_dot_l) for a, amb, c in zip(albedo, ambient, rgb(sun["m_Color"]))])
ground = fields("groundT")
gx, gy = ground["m_LocalPosition"]["x"], ground["m_LocalPosition"]["y"]
gw, gh = ground["m_LocalScale"]["x"], ground["m_LocalScale"]["y"]   # the mesh spans -1..1
tint = to8(rgb(fields("heroR")["m_Color"]))
hero = fields("heroT")["m_LocalPosition"]

for name in ("still.png", "touched.png"):
    width, height, at_pixel, at_world = picture(name)
    expect(name + " top-left corner", at_pixel(1, 1), background, 2)
    expect(name + " bottom-right corner", at_pixel(width - 2, height - 2), background, 2)
    for fx, fy in [(0, 0), (-0.8, -0.7), (0.8, 0.7)]:
        expect(name + " ground at %.1f, %.1f" % (fx, fy), at_world(gx + fx * gw, gy + fy * gh), lit, 3)
    expect(name + " left of the ground", at_world(gx - gw - 0.2, gy), background, 2)

_, _, _, at_world = picture("still.png")
expect("sprite where described", at_world(hero["x"], hero["y"]), tint, 3)
# The finger's last point, in pixels from the top left (scale 1).
last = [line.split() for line in open(touches) if line.strip() and not line.startswith("#")][-1]
fx, fy = float(last[3]), float(last[4])
_, _, at_pixel, at_world = picture("touched.png")
expect("sprite under the finger", at_pixel(fx, fy), tint, 3)
expect("sprite's first place", at_world(hero["x"], hero["y"]), background, 2)
if bad:
    print("wrong pixels:", bad)
    sys.exit(1)
PY
echo "PASS"
