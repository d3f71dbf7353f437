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

# From the description's numbers alone: every floor pixel the camera sees is classed, for the sun and for the spot
# light, by whether the ray from its floor point towards the light meets a cube; pixels whose whole 7 x 7
# neighbourhood falls in one class must show the clay colour under the ambient light and each light's term, that
# term scaled by 1 - strength in its shadow when the light casts shadows. shadowed.txt gets the pixels of this
# run in the sun's shadow, so the run without the sun's shadows can check that those pixels changed.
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
cubes = [box_of("cubeT", "cubeMesh"), box_of("blockT", "cubeMesh")]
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
    if ray[1] >= 0 or any(hits(cube, eye, ray) for cube in cubes): return None
    p = add(eye, ray, -eye[1] / ray[1])
    if not (floor_lo[0] <= p[0] <= floor_hi[0] and floor_lo[2] <= p[2] <= floor_hi[2]): return None
    return p

ambient = rgb(fields("render")["m_AmbientLight"])
albedo = rgb(fields("clay")["m_SavedProperties"]["m_Colors"][0]["second"])
# Each light: its term on the floor at p (the lit shader's formula), the ray towards it and how far that reaches.
def sun_light():
    light = fields("sunL")
    towards = tuple(-c for c in rotate(fields("sunT")["m_LocalRotation"], (0, 0, 1)))
    def term(p): return 2 * light["m_Intensity"] * max(0.0, towards[1]), towards, 1e9
    return light, term
def spot_light():
    light = fields("spotL")
    position = vec(fields("spotT")["m_LocalPosition"])
    axis = rotate(fields("spotT")["m_LocalRotation"], (0, 0, 1))
    tan_cone = math.tan(math.radians(light["m_SpotAngle"]) / 2)
    def term(p):
        toward = add(position, p, -1)
        distance = math.sqrt(dot(toward, toward))
        q = (distance / light["m_Range"]) ** 2
        a = 0.0 if q > 1 else 1 / (1 + 25 * q) * ((1 - (q - 0.64) / 0.36) if q >= 0.64 else 1)
        depth = -dot(toward, axis)
        if depth <= 0 or math.sqrt(max(0.0, distance ** 2 - depth ** 2)) > depth * tan_cone: a = 0.0
        return 2 * light["m_Intensity"] * max(0.0, toward[1] / distance) * a, toward, 1.0
    return light, term
lights = [sun_light(), spot_light()]

classes, terms = {}, {}
for py in range(height):
    for px in range(width):
        p = floor_point(px, py)
        if p is None:
            classes[(px, py)] = None
            continue
        shade, light_terms = [], []
        for light, term in lights:
            value, toward, reach = term(p)
            shade.append(light["m_Shadows"]["m_Type"] != 0 and any(hits(cube, p, add((0, 0, 0), toward, reach))
                                                                   for cube in cubes))
            light_terms.append((value, light))
        classes[(px, py)] = tuple(shade)
        terms[(px, py)] = light_terms
def robust(px, py):
    seen = {classes.get((px + dx, py + dy), None) for dx in range(-3, 4) for dy in range(-3, 4)}
    return len(seen) == 1 and None not in seen
def expected(px, py):
    light = [0.0, 0.0, 0.0]
    for (value, source), shaded in zip(terms[(px, py)], classes[(px, py)]):
        scale = 1 - source["m_Shadows"]["m_Strength"] if shaded else 1.0
        light = [l + value * c * scale for l, c in zip(light, rgb(source["m_Color"]))]
    return to8([a * (amb + l) for a, amb, l in zip(albedo, ambient, light)])
bad, shadowed, checked, spot_shadowed = [], [], 0, 0
for (px, py), c in classes.items():
    if c is None or not robust(px, py): continue
    if c[0]: shadowed.append((px, py))
    if c[1]: spot_shadowed += 1
    want = expected(px, py)
    got = tuple(rows[py][px * 4:px * 4 + 3])
    checked += 1
    if max(abs(g - w) for g, w in zip(got, want)) > 3: bad.append(((px, py), got, want))
background = to8(rgb(camC["m_BackGroundColor"]))
corner = tuple(rows[1][4:7])
if max(abs(g - b) for g, b in zip(corner, background)) > 2: bad.append(("corner", corner, background))
if mode == "shadows":
    open(listing, "w").write("".join("%d %d\n" % p for p in shadowed))
    if len(shadowed) < 20: bad.append(("too few pixels in the sun's shadow", len(shadowed)))
    if spot_shadowed < 20: bad.append(("too few pixels in the spot light's shadow", spot_shadowed))
else:
    # The pixels the sun's shadow covered in the first run show the sun's full term now.
    for line in open(listing):
        px, py = map(int, line.split())
        if not robust(px, py): continue
        got, want = tuple(rows[py][px * 4:px * 4 + 3]), expected(px, py)
        checked += 1
        if max(abs(g - w) for g, w in zip(got, want)) > 3: bad.append(((px, py), got, want))
if bad:
    print(mode, "wrong pixels:", len(bad), bad[:8], "of", checked)
    sys.exit(1)
print(mode, "checked", checked, "pixels,", len(shadowed), "in the sun's shadow,", spot_shadowed, "in the spot's")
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
