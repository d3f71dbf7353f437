#!/usr/bin/env bash
# "First level visible": tavix-player on a level described by hand (tests/fixtures/first_level): a camera clearing
# to a solid colour, a directional light, a quad mesh with the lit material and a sprite, built by tavix-data and
# played headless. From the description's own numbers the test works out where each thing lands through the
# orthographic camera and what colour it must have: the background colour in a corner, the lit mesh by the lit
# shader's base-pass formula (albedo x (ambient + 2 x intensity x n . l)), the sprite's texel times its
# renderer colour.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
# With a fifth argument "vertex-lit" the level is played with its camera on the vertex-lit path and the lit mesh
# given the vertex-lit material; the mesh must then hold the vertex-lit shader's formula
# (2 x (albedo x ambient / 2 + albedo x intensity x n . l)). With "vertex-lit-camera" only the camera changes: the
# lit shader has no vertex-lit passes, so the mesh is not drawn at all.
player="$1"
tool="$2"
description="$3"
resources="$4"
variant="${5:-}"
work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work" "${bundle:-}"' EXIT
if [ -n "$variant" ]; then
    cp "$(dirname "$description")"/*.png "$work/" || fail "no images next to the description"
    python3 - "$description" "$work/mainData.json" "$variant" <<'PY' || fail "the vertex-lit description not written"
import json, sys
data = json.load(open(sys.argv[1]))
for o in data["objects"]:
    if o.get("id") == "camC":
        o["fields"]["m_RenderingPath"] = 0
    if o.get("id") == "clay" and sys.argv[3] == "vertex-lit":
        o["fields"]["m_Shader"] = {"file": 1, "pathID": 10761}
json.dump(data, open(sys.argv[2], "w"))
PY
    description="$work/mainData.json"
fi
bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

run_bundle "$bundle" 120 --screen 160x120@1 --frames 10 --virtual-time --screenshot "$bundle/last.png"
expect_status "$status" 0 "tavix-player"
grep -qE "\(Filename: [^)]*(render|shaders|textures)/" <<<"$output" && fail "an error line from the render code"
grep -qE "could not be loaded|^Shader error|not installed|is not set|refused|GLSL error|not found|Unsupported" \
    <<<"$output" && fail "an error line"
expect_line "-> applicationDidBecomeActive()" "did not become active"
expect_clean_log
expect_graphics_api

E2E_DIR="$(dirname "$0")" python3 - "$bundle/last.png" "$description" <<'PY' || fail "the first level is not visible as described"
import json, math, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
objects = {o.get("id"): o for o in json.load(open(sys.argv[2]))["objects"]}
def fields(name): return objects[name]["fields"]
def rgb(c): return (c["r"], c["g"], c["b"])

camera, camT = fields("camC"), fields("camT")
# Orthographic: the view's half height is the size; x follows the aspect.
size = camera["orthographic size"]
units_to_px = height / (2.0 * size)
cx, cy = camT["m_LocalPosition"]["x"], camT["m_LocalPosition"]["y"]
def pixel(wx, wy):
    x = int(width / 2 + (wx - cx) * units_to_px)
    y = int(height / 2 - (wy - cy) * units_to_px)
    return tuple(rows[y][x * 4:x * 4 + 3])
def to8(c): return tuple(round(min(1.0, max(0.0, v)) * 255) for v in c)
bad = []
def expect(where, got, want, tolerance):
    if max(abs(g - w) for g, w in zip(got, want)) > tolerance:
        bad.append((where, got, want))

# Background, in a corner.
background = to8(rgb(camera["m_BackGroundColor"]))
expect("corner", tuple(rows[1][4:7]), background, 2)
expect("far corner", tuple(rows[height - 2][(width - 2) * 4:(width - 2) * 4 + 3]), background, 2)

# The lit quad: its normal (0, 0, -1) against the direction towards the light, the light's -z axis.
q = fields("sunT")["m_LocalRotation"]
x, y, z, w = q["x"], q["y"], q["z"], q["w"]
forward = (2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y))
normal = (0.0, 0.0, -1.0)
n_dot_l = max(0.0, sum(n * -f for n, f in zip(normal, forward)))
sun = fields("sunL")
main = [2 * sun["m_Intensity"] * c * n_dot_l for c in rgb(sun["m_Color"])]
ambient = rgb(fields("render")["m_AmbientLight"])
albedo = [c for c in rgb(fields("clay")["m_SavedProperties"]["m_Colors"][0]["second"])]
lit = to8([a * (amb + m) for a, amb, m in zip(albedo, ambient, main)])
vertex_lit_camera = camera.get("m_RenderingPath") == 0
if vertex_lit_camera and fields("clay")["m_Shader"]["pathID"] == 10760:
    lit = background
elif vertex_lit_camera:
    # Per vertex through the device's lights: half the ambient, the light's colour x intensity x n . l, each term
    # clamped, the sum clamped, then doubled by the texture stage over the white texture.
    clamp = lambda v: min(1.0, max(0.0, v))
    light = [sun["m_Intensity"] * c * n_dot_l for c in rgb(sun["m_Color"])]
    lit = to8([2 * clamp(a * amb / 2 + clamp(a * l)) for a, amb, l in zip(albedo, ambient, light)])
slab = fields("slabT")
sx, sy = slab["m_LocalPosition"]["x"], slab["m_LocalPosition"]["y"]
hw, hh = slab["m_LocalScale"]["x"] / 2, slab["m_LocalScale"]["y"] / 2
for fx, fy in [(0, 0), (-0.8, -0.8), (0.8, 0.8), (-0.8, 0.8)]:
    expect("lit quad at %.1f, %.1f" % (fx, fy), pixel(sx + fx * hw, sy + fy * hh), lit, 3)
expect("left of the quad", pixel(sx - hw - 0.3, sy), background, 2)

# The sprite: its texture's texel (read from the PNG) times the renderer colour.
_, _, texel_rows = load(os.path.join(os.path.dirname(sys.argv[2]), objects["texel"]["image"]))
texel = [v / 255.0 for v in texel_rows[0][0:3]]
tint = rgb(fields("heroR")["m_Color"])
sprite = to8([t * c for t, c in zip(texel, tint)])
hero = fields("heroT")
hx, hy = hero["m_LocalPosition"]["x"], hero["m_LocalPosition"]["y"]
expect("sprite centre", pixel(hx, hy), sprite, 2)
expect("sprite corner", pixel(hx + 0.7, hy - 0.7), sprite, 2)
expect("right of the sprite", pixel(hx + 1.4, hy), background, 2)
if bad:
    print("wrong pixels:", bad)
    sys.exit(1)
PY
echo "PASS"
