#!/usr/bin/env python3
"""The floor of the shadow level (tests/fixtures/shadow_level) checked against its description's numbers alone.

  shadow_floor.py PNG DESCRIPTION MODE [TOLERANCE [OTHER_PNG]]

Every floor pixel the camera sees is classed, for the sun and for the spot light (or a point light of the spot's
object, when its type is 2), by whether the ray from its floor
point towards the light meets a cube; pixels whose whole 7 x 7 neighbourhood falls in one class must show the clay
colour under the ambient light and each light's term, that term scaled by 1 - strength in its shadow when the light
casts shadows (within TOLERANCE per channel, 3 by default). MODE "shadows" writes the pixels in the sun's shadow to
shadowed.txt beside the PNG; "none" checks that those pixels show the sun's full term now; "soft" checks the
pixels 7 or more away from the sun's shadow edge as "shadows" does, and that the pixels on the edge lie between
the shadowed and the lit value, an eighth of them or more strictly (a blurred edge); "hard" is "shadows" without
the file; "compare" checks that OTHER_PNG (the same level drawn another way) agrees with PNG at those pixels.
"""
import json, math, os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_rows import load
width, height, rows = load(sys.argv[1])
objects = {o.get("id"): o for o in json.load(open(sys.argv[2]))["objects"]}
mode, listing = sys.argv[3], os.path.join(os.path.dirname(sys.argv[1]), "shadowed.txt")
tolerance = int(sys.argv[4]) if len(sys.argv) > 4 else 3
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
        # A point light (type 2) in the spot's place lights every direction.
        if light["m_Type"] != 2 and (depth <= 0 or math.sqrt(max(0.0, distance ** 2 - depth ** 2)) > depth * tan_cone):
            a = 0.0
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
def robust(px, py, reach=3):
    seen = {classes.get((px + dx, py + dy), None) for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1)}
    return len(seen) == 1 and None not in seen
def expected(px, py, sun_shaded=None):
    light = [0.0, 0.0, 0.0]
    shading = list(classes[(px, py)])
    if sun_shaded is not None: shading[0] = sun_shaded
    for (value, source), shaded in zip(terms[(px, py)], shading):
        scale = 1 - source["m_Shadows"]["m_Strength"] if shaded else 1.0
        light = [l + value * c * scale for l, c in zip(light, rgb(source["m_Color"]))]
    return to8([a * (amb + l) for a, amb, l in zip(albedo, ambient, light)])
other = load(sys.argv[5])[2] if mode == "compare" else None
bad, shadowed, checked, spot_shadowed = [], [], 0, 0
reach = 7 if mode == "soft" else 3
for (px, py), c in classes.items():
    if c is None or not robust(px, py, reach): continue
    if c[0]: shadowed.append((px, py))
    if c[1]: spot_shadowed += 1
    want = expected(px, py) if other is None else tuple(other[py][px * 4:px * 4 + 3])
    got = tuple(rows[py][px * 4:px * 4 + 3])
    checked += 1
    if max(abs(g - w) for g, w in zip(got, want)) > tolerance: bad.append(((px, py), got, want))
background = to8(rgb(camC["m_BackGroundColor"]))
corner = tuple(rows[1][4:7])
if max(abs(g - b) for g, b in zip(corner, background)) > 2: bad.append(("corner", corner, background))
if mode in ("shadows", "hard"):
    if mode == "shadows":
        open(listing, "w").write("".join("%d %d\n" % p for p in shadowed))
    if len(shadowed) < 20: bad.append(("too few pixels in the sun's shadow", len(shadowed)))
    if spot_shadowed < 20: bad.append(("too few pixels in the spot light's shadow", spot_shadowed))
if mode == "soft":
    # The sun's edge: floor pixels whose 5 x 5 neighbourhood is all floor of one spot class, some of it in the sun's
    # shadow and some not. Each lies between its shadowed and lit value; a blurred edge has some strictly inside.
    edge, inside = 0, 0
    for (px, py), c in classes.items():
        if c is None: continue
        near = [classes.get((px + dx, py + dy)) for dx in range(-2, 3) for dy in range(-2, 3)]
        if any(n is None or n[1] != c[1] for n in near) or len({n[0] for n in near}) != 2: continue
        dark, lit = expected(px, py, True), expected(px, py, False)
        got = tuple(rows[py][px * 4:px * 4 + 3])
        edge += 1
        if any(g < min(d, l) - tolerance or g > max(d, l) + tolerance for g, d, l in zip(got, dark, lit)):
            bad.append(("edge", (px, py), got, dark, lit))
        if all(min(d, l) + tolerance < g < max(d, l) - tolerance for g, d, l in zip(got, dark, lit) if abs(d - l) > 3 * tolerance):
            inside += 1
    if edge < 20 or inside < edge // 8: bad.append(("no blurred edge", edge, inside))
    print("edge pixels", edge, "strictly between", inside)
elif mode == "none":
    # The pixels the sun's shadow covered in the first run show the sun's full term now.
    for line in open(listing):
        px, py = map(int, line.split())
        if not robust(px, py): continue
        got, want = tuple(rows[py][px * 4:px * 4 + 3]), expected(px, py)
        checked += 1
        if max(abs(g - w) for g, w in zip(got, want)) > tolerance: bad.append(((px, py), got, want))
if bad:
    print(mode, "wrong pixels:", len(bad), bad[:8], "of", checked)
    sys.exit(1)
print(mode, "checked", checked, "pixels,", len(shadowed), "in the sun's shadow,", spot_shadowed, "in the spot's")