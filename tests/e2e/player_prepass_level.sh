#!/usr/bin/env bash
# A level on the deferred-lighting path (tests/fixtures/prepass_level: a perspective camera at rendering path 2, a
# floor and a cube of the lit material under a directional and a point light, a sprite in front), built by
# tavix-data and played by tavix-player: the screenshot shows the floor and the cube at the colours the lighting
# formula gives from the description, and the sprite over them (the forward loop draws it after the pre-pass).
# The same level with its camera at path 1 (forward) gives the same pixels.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT
export HOME="$bundle/home"
mkdir -p "$HOME"
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

run_bundle "$bundle" 240 --screen 160x120@1 --frames 3 --virtual-time --screenshot "$bundle/prepass.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
expect_graphics_api
grep -qE "\(Filename: [^)]*(render|shaders|textures|gfx)/" <<<"$output" && fail "an error line from the render code"

# From the description's numbers alone: each pixel's ray meets the sprite, the cube or the floor; pixels whose
# whole 7 x 7 neighbourhood meets the same surface (and cube face) must show, for the lit surfaces,
#   albedo x (ambient + 2 x I_sun x max(0, n . -sun forward) + 2 x I_lamp x colour x max(0, n . l) x F(q)),
# q = |lamp - p|^2 / range^2, F the lit shader's attenuation; and for the sprite its colour (a white texture).
E2E_DIR="$(dirname "$0")" python3 - "$bundle/prepass.png" "$description" <<'PY' || fail "the pre-pass colours are not the formula's"
import json, math, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
objects = {o.get("id"): o for o in json.load(open(sys.argv[2]))["objects"]}
def fields(name): return objects[name]["fields"]
def rgb(c): return (c["r"], c["g"], c["b"])
def vec(v): return (v["x"], v["y"], v["z"])
def rotate(q, v):
    x, y, z, w = q["x"], q["y"], q["z"], q["w"]
    m = ((1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)),
         (2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)),
         (2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)))
    return tuple(sum(m[r][c] * v[c] for c in range(3)) for r in range(3))
def add(a, b, s=1.0): return tuple(p + s * q for p, q in zip(a, b))
def dot(a, b): return sum(p * q for p, q in zip(a, b))
def to8(c): return tuple(round(min(1.0, max(0.0, v)) * 255) for v in c)

camT, camC = fields("cameraT"), fields("cameraC")
eye = vec(camT["m_LocalPosition"])
right, up, ahead = (rotate(camT["m_LocalRotation"], v) for v in ((1, 0, 0), (0, 1, 0), (0, 0, 1)))
tan_half = math.tan(math.radians(camC["field of view"]) / 2)
cube_centre = vec(fields("cubeT")["m_LocalPosition"])
cube_half = tuple(0.5 * s for s in vec(fields("cubeT")["m_LocalScale"]))
floor_half = 0.5 * fields("floorT")["m_LocalScale"]["x"]
sprite = fields("markerT")
sprite_centre = vec(sprite["m_LocalPosition"])
sprite_axes = [rotate(sprite["m_LocalRotation"], v) for v in ((1, 0, 0), (0, 1, 0), (0, 0, 1))]
sprite_rect = fields("badgeSprite")
sprite_half = 0.5 * sprite_rect["m_Rect"]["width"] / sprite_rect["m_PixelsToUnits"]

def hit(px, py):
    sx = (px + 0.5 - width / 2) / (height / 2) * tan_half
    sy = (height / 2 - py - 0.5) / (height / 2) * tan_half
    ray = add(add(ahead, right, sx), up, sy)
    best = None
    # The sprite's plane.
    denom = dot(ray, sprite_axes[2])
    if abs(denom) > 1e-9:
        t = dot(add(sprite_centre, eye, -1), sprite_axes[2]) / denom
        p = add(eye, ray, t)
        d = add(p, sprite_centre, -1)
        if t > 0 and abs(dot(d, sprite_axes[0])) <= sprite_half and abs(dot(d, sprite_axes[1])) <= sprite_half:
            best = (t, "sprite", None, p)
    # The cube's faces (slabs).
    t0, t1, normal = 0.0, 1e9, None
    for a in range(3):
        lo, hi = cube_centre[a] - cube_half[a], cube_centre[a] + cube_half[a]
        u, v = (lo - eye[a]) / ray[a], (hi - eye[a]) / ray[a]
        n = [0, 0, 0]
        n[a] = -1 if u < v else 1
        if min(u, v) > t0:
            t0, normal = min(u, v), tuple(n)
        t1 = min(t1, max(u, v))
    if t0 <= t1 and normal is not None and (best is None or t0 < best[0]):
        best = (t0, "cube", normal, add(eye, ray, t0))
    if ray[1] < 0:
        t = -eye[1] / ray[1]
        p = add(eye, ray, t)
        if abs(p[0]) <= floor_half and abs(p[2]) <= floor_half and (best is None or t < best[0]):
            best = (t, "floor", (0, 1, 0), p)
    return best

albedo = rgb(fields("clay")["m_SavedProperties"]["m_Colors"][0]["second"])
ambient = rgb(fields("render")["m_AmbientLight"])
sun = fields("sunL")
to_sun = tuple(-c for c in rotate(fields("sunT")["m_LocalRotation"], (0, 0, 1)))
lamp = fields("lampL")
lamp_position = vec(fields("lampT")["m_LocalPosition"])
def lit(p, n):
    light = [a + 2 * sun["m_Intensity"] * c * max(0.0, dot(n, to_sun)) for a, c in zip(ambient, rgb(sun["m_Color"]))]
    toward = add(lamp_position, p, -1)
    distance = math.sqrt(dot(toward, toward))
    q = (distance / lamp["m_Range"]) ** 2
    f = 0.0 if q > 1 else 1 / (1 + 25 * q) * ((1 - (q - 0.64) / 0.36) if q >= 0.64 else 1)
    nl = max(0.0, dot(n, toward) / distance)
    light = [l + 2 * lamp["m_Intensity"] * c * nl * f for l, c in zip(light, rgb(lamp["m_Color"]))]
    return to8([a * l for a, l in zip(albedo, light)])

hits = {(px, py): hit(px, py) for py in range(height) for px in range(width)}
def kind(h): return None if h is None else (h[1], h[2])
bad, counts = [], {"floor": 0, "cube": 0, "sprite": 0}
for (px, py), h in hits.items():
    if h is None: continue
    k = kind(h)
    if any(kind(hits.get((px + dx, py + dy))) != k for dx in range(-3, 4) for dy in range(-3, 4)): continue
    want = to8(rgb(fields("markerR")["m_Color"])) if h[1] == "sprite" else lit(h[3], h[2])
    got = tuple(rows[py][px * 4:px * 4 + 3])
    counts[h[1]] += 1
    if max(abs(g - w) for g, w in zip(got, want)) > 6: bad.append(((px, py), h[1], got, want))
if bad:
    print("wrong pixels:", len(bad), bad[:8], "of", counts)
    sys.exit(1)
if counts["floor"] < 200 or counts["cube"] < 50 or counts["sprite"] < 10:
    print("too few pixels checked:", counts)
    sys.exit(1)
print("checked", counts)
PY

# The same level with its camera on the forward path.
python3 - "$description" "$bundle/forward.json" <<'PY' || fail "no forward level"
import json, sys
level = json.load(open(sys.argv[1]))
for o in level["objects"]:
    if o.get("id") == "cameraC":
        o["fields"]["m_RenderingPath"] = 1
json.dump(level, open(sys.argv[2], "w"))
PY
forward="$(level_bundle "$player" "$tool" "$bundle/forward.json")" || exit 1
trap 'rm -rf "$bundle" "$forward"' EXIT
mkdir -p "$forward/home"
cp "$resources" "$forward/Data/tavix default resources" || fail "no built-in resources"
HOME="$forward/home" run_bundle "$forward" 240 --screen 160x120@1 --frames 3 --virtual-time --screenshot "$forward/forward.png"
expect_status "$status" 0 "tavix-player"
expect_clean_log
E2E_DIR="$(dirname "$0")" python3 - "$bundle/prepass.png" "$forward/forward.png" <<'PY' || fail "the forward camera's pixels differ"
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
w1, h1, a = load(sys.argv[1])
w2, h2, b = load(sys.argv[2])
assert (w1, h1) == (w2, h2)
worst = max((abs(a[y][x] - b[y][x]), x // 4, y) for y in range(h1) for x in range(w1 * 4) if x % 4 != 3)
if worst[0] > 6:
    print("largest difference", worst)
    sys.exit(1)
print("largest difference", worst)
PY
echo "PASS"
