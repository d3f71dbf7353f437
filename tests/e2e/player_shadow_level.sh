#!/usr/bin/env bash
# A level of real-time shadows (tests/fixtures/shadow_level: a floor, a cube over it, a directional light with hard
# shadows and a quality level with shadows on and a shadow distance past the floor), built by tavix-data and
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

# From the description's numbers alone: every floor pixel the camera sees is classed by whether the ray from its
# floor point towards the sun meets the cube; pixels whose whole 7 x 7 neighbourhood falls in one class must show
# the clay colour under the ambient light and the sun's term, that term scaled by 1 - strength in the shadow.
# shadowed.txt gets the shadow pixels of this run, so the run without shadows can check the same pixels lit.
check_floor() {
    E2E_DIR="$(dirname "$0")" python3 - "$1" "$2" "$3" <<'PY'
import json, math, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
objects = {o.get("id"): o for o in json.load(open(sys.argv[2]))["objects"]}
mode, listing = sys.argv[3], os.path.join(os.path.dirname(sys.argv[1]), "shadowed.txt")
def fields(name): return objects[name]["fields"]
def rgb(c): return (c["r"], c["g"], c["b"])
def vec(v): return (v["x"], v["y"], v["z"])
def rotate(q, v):
    x, y, z, w = q["x"], q["y"], q["z"], q["w"]
    # The rotation matrix of the unit quaternion, applied to v.
    m = ((1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)),
         (2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)),
         (2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)))
    return tuple(sum(m[r][c] * v[c] for c in range(3)) for r in range(3))
def add(a, b, s=1.0): return tuple(p + s * q for p, q in zip(a, b))
def dot(a, b): return sum(p * q for p, q in zip(a, b))
def to8(c): return tuple(round(min(1.0, max(0.0, v)) * 255) for v in c)

def box_of(name, mesh):
    t = fields(name)
    extent = vec(fields(mesh)["m_SubMeshes"][0]["localAABB"]["m_Extent"])
    half = tuple(e * s for e, s in zip(extent, vec(t["m_LocalScale"])))
    centre = vec(t["m_LocalPosition"])
    return tuple(c - h for c, h in zip(centre, half)), tuple(c + h for c, h in zip(centre, half))
cube = box_of("cubeT", "cubeMesh")
floor_lo, floor_hi = box_of("floorT", "floorMesh")
def hits(box, origin, direction):
    t0, t1 = 0.0, 1e9
    for a in range(3):
        if abs(direction[a]) < 1e-12:
            if not box[0][a] <= origin[a] <= box[1][a]: return False
            continue
        u, v = (box[0][a] - origin[a]) / direction[a], (box[1][a] - origin[a]) / direction[a]
        t0, t1 = max(t0, min(u, v)), min(t1, max(u, v))
    return t0 <= t1

camT, camC = fields("cameraT"), fields("cameraC")
eye = vec(camT["m_LocalPosition"])
right, up, ahead = (rotate(camT["m_LocalRotation"], v) for v in ((1, 0, 0), (0, 1, 0), (0, 0, 1)))
tan_half = math.tan(math.radians(camC["field of view"]) / 2)
def floor_point(px, py):
    # The pixel centre's ray (rows from the top) to the floor plane y = 0, or None when the cube or nothing is seen.
    sx = (px + 0.5 - width / 2) / (height / 2) * tan_half
    sy = (height / 2 - py - 0.5) / (height / 2) * tan_half
    ray = add(add(ahead, right, sx), up, sy)
    if ray[1] >= 0 or hits(cube, eye, ray): return None
    p = add(eye, ray, -eye[1] / ray[1])
    if not (floor_lo[0] <= p[0] <= floor_hi[0] and floor_lo[2] <= p[2] <= floor_hi[2]): return None
    return p

sun = fields("sunL")
towards = tuple(-c for c in rotate(fields("sunT")["m_LocalRotation"], (0, 0, 1)))
main = [2 * sun["m_Intensity"] * c * max(0.0, towards[1]) for c in rgb(sun["m_Color"])]
ambient = rgb(fields("render")["m_AmbientLight"])
albedo = rgb(fields("clay")["m_SavedProperties"]["m_Colors"][0]["second"])
lit = to8([a * (amb + m) for a, amb, m in zip(albedo, ambient, main)])
dark = to8([a * (amb + m * (1 - sun["m_Shadows"]["m_Strength"])) for a, amb, m in zip(albedo, ambient, main)])

classes = {}
for py in range(height):
    for px in range(width):
        p = floor_point(px, py)
        classes[(px, py)] = None if p is None else hits(cube, p, towards)
def robust(px, py):
    seen = {classes.get((px + dx, py + dy), None) for dx in range(-3, 4) for dy in range(-3, 4)}
    return next(iter(seen)) if len(seen) == 1 else None
bad, shadowed, checked = [], [], 0
for (px, py), c in classes.items():
    if c is None or robust(px, py) is None: continue
    if c: shadowed.append((px, py))
    want = dark if (c and mode == "shadows") else lit
    got = tuple(rows[py][px * 4:px * 4 + 3])
    checked += 1
    if max(abs(g - w) for g, w in zip(got, want)) > 3: bad.append(((px, py), got, want))
background = to8(rgb(camC["m_BackGroundColor"]))
corner = tuple(rows[1][4:7])
if max(abs(g - b) for g, b in zip(corner, background)) > 2: bad.append(("corner", corner, background))
if mode == "shadows":
    open(listing, "w").write("".join("%d %d\n" % p for p in shadowed))
    if len(shadowed) < 20: bad.append(("too few shadow pixels", len(shadowed)))
else:
    # The pixels the shadow covered in the first run are lit now.
    for line in open(listing):
        px, py = map(int, line.split())
        got = tuple(rows[py][px * 4:px * 4 + 3])
        if max(abs(g - w) for g, w in zip(got, lit)) > 3: bad.append(((px, py), got, lit))
if bad:
    print(mode, "wrong pixels:", len(bad), bad[:8], "of", checked)
    sys.exit(1)
print(mode, "checked", checked, "pixels,", len(shadowed), "in the shadow")
PY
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
