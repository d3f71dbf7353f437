#!/usr/bin/env bash
# The constant areas of the first level's draws on Metal: tavix-player --metal records, with every draw, the bytes
# bound at index 0 of both stages. The lit quad's vertex area must hold the world-view-projection worked out from
# the description (the camera's orthographic size, the default clip planes, the 160x120 screen, the slab's position;
# the renderer draws the slab's scale into its vertices) in Metal's depth convention (z from 0 to 1), the
# object-to-world and world-to-object matrices and the texture's scale and offset; its fragment area the material's
# colour, the sun's colour times its intensity and the direction towards the sun from its rotation (±1e-5).
# The same level with linear fog on in its render settings draws through fog variants (each program compiled once
# more) and binds the fog entry at vertex index 6 and, 16 bytes on, at fragment index 1; the entry holds the
# densities and the linear ramp worked out from the settings and the fog colour as half floats.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
resources="$4"
bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
trap 'rm -rf "$bundle"' EXIT
cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"

run_bundle "$bundle" 120 --metal --screen 160x120@1 --frames 3 --virtual-time \
    --metal-transcript "$bundle/metal.txt" >"$bundle/log"
expect_status "$status" 0 "tavix-player --metal"
expect_line "Initializing Metal device caps" "the Metal device was not made"
grep -q "Metal: Error" <<<"$output" && fail "a Metal program or pipeline failed"

python3 - "$description" "$bundle/metal.txt" <<'PY' || fail "the Metal draws' constants are not the description's"
import json, struct, sys
objects = {o.get("id"): o for o in json.load(open(sys.argv[1]))["objects"]}

def mul(a, b):  # column-major 4x4
    return [sum(a[k * 4 + r] * b[c * 4 + k] for k in range(4)) for c in range(4) for r in range(4)]
def translate(p):
    m = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]
    m[12], m[13], m[14] = p.get("x", 0), p.get("y", 0), p.get("z", 0)
    return m
def rotate(q):
    x, y, z, w = q["x"], q["y"], q["z"], q["w"]
    return [1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0,
            2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0,
            2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0, 0, 0, 0, 1]

camera = objects["camC"]["fields"]
camera_position = objects["camT"]["fields"]["m_LocalPosition"]
size = camera["orthographic size"]
near, far = 0.3, 1000.0   # the camera's clip planes when the description gives none
aspect = 160 / 120
right, top = size * aspect, size
projection = [1 / right, 0, 0, 0, 0, 1 / top, 0, 0, 0, 0, -2 / (far - near), 0, 0, 0, -(far + near) / (far - near), 1]
# Metal: the clip-space z row becomes half of itself plus half of the w row.
for c in range(4):
    projection[c * 4 + 2] = 0.5 * projection[c * 4 + 2] + 0.5 * projection[c * 4 + 3]
# The view looks down +z of the camera, whose eye space looks down -z.
view = mul([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1],
           translate({k: -v for k, v in camera_position.items()}))
slab = objects["slabT"]["fields"]["m_LocalPosition"]
world = translate(slab)
world_inverse = translate({k: -v for k, v in slab.items()})
mvp = mul(projection, mul(view, world))

material = {e["first"]["name"]: e["second"] for e in objects["clay"]["fields"]["m_SavedProperties"]["m_Colors"]}["_Color"]
tex = objects["clay"]["fields"]["m_SavedProperties"]["m_TexEnvs"][0]["second"]
light = objects["sunL"]["fields"]
intensity = light["m_Intensity"]
light_color = [light["m_Color"][c] * intensity for c in "rgba"]
sun = rotate(objects["sunT"]["fields"]["m_LocalRotation"])
to_sun = [-sun[8], -sun[9], -sun[10], 0.0]   # minus the sun's forward axis

records = [l for l in open(sys.argv[2]).read().splitlines() if l.startswith("drawRecord ")]
if not records:
    sys.exit("no draw records")
def field(record, name):
    for part in record.split(" | "):
        if part.startswith(name + " "):
            return bytes.fromhex(part[len(name) + 1:])
    return b""
checked = 0
for record in records[0::2]:   # the lit quad's draws; the sprite's follow each
    vertex = field(record, "vertexConstants")
    fragment = field(record, "fragmentConstants")
    if len(vertex) < 208 or len(fragment) < 48:
        sys.exit("constant areas too short: %d and %d bytes" % (len(vertex), len(fragment)))
    got = struct.unpack_from("<52f", vertex)
    want = mvp + world + world_inverse + [tex["m_Scale"]["x"], tex["m_Scale"]["y"], tex["m_Offset"]["x"], tex["m_Offset"]["y"]]
    names = ["mvp"] * 16 + ["_Object2World"] * 16 + ["_World2Object"] * 16 + ["_MainTex_ST"] * 4
    for i, (g, w) in enumerate(zip(got, want)):
        if abs(g - w) > 1e-5:
            sys.exit("vertex area: %s element %d is %r, expected %r" % (names[i], i % 16, g, w))
    got = struct.unpack_from("<12f", fragment)
    want = [material[c] for c in "rgba"] + light_color + to_sun
    names = ["_Color"] * 4 + ["_LightColor0"] * 4 + ["_WorldSpaceLightPos0"] * 4
    for i, (g, w) in enumerate(zip(got, want)):
        if abs(g - w) > 1e-5:
            sys.exit("fragment area: %s element %d is %r, expected %r" % (names[i], i % 4, g, w))
    checked += 1
if checked == 0:
    sys.exit("no lit draw checked")
PY

# The fogged copy of the level, with its images beside it.
fogged="$(mktemp -d)"
trap 'rm -rf "$bundle" "$fogged"' EXIT
cp "$(dirname "$description")"/* "$fogged/" || fail "cannot copy the level"
python3 - "$fogged/mainData.json" <<'PY' || fail "cannot switch the level's fog on"
import json, sys
data = json.load(open(sys.argv[1]))
settings = next(o for o in data["objects"] if o.get("class") == "RenderSettings")
settings.setdefault("fields", {}).update({"m_Fog": True, "m_FogMode": 1, "m_FogColor": {"r": 0.25, "g": 0.5, "b": 0.75, "a": 1},
                                          "m_LinearFogStart": 4, "m_LinearFogEnd": 20, "m_FogDensity": 0.1})
json.dump(data, open(sys.argv[1], "w"))
PY
fog_bundle="$(level_bundle "$player" "$tool" "$fogged/mainData.json")" || exit 1
trap 'rm -rf "$bundle" "$fogged" "$fog_bundle"' EXIT
cp "$resources" "$fog_bundle/Data/tavix default resources" || fail "no built-in resources"
run_bundle "$fog_bundle" 120 --metal --screen 160x120@1 --frames 3 --virtual-time \
    --metal-transcript "$fog_bundle/metal.txt" >"$fog_bundle/log"
expect_status "$status" 0 "tavix-player --metal with fog"
grep -q "Metal: Error" <<<"$output" && fail "a Metal program or pipeline failed with fog"

python3 - "$fogged/mainData.json" "$bundle/metal.txt" "$fog_bundle/metal.txt" <<'PY' || fail "the fogged draws are not the description's"
import json, re, struct, sys
settings = next(o for o in json.load(open(sys.argv[1]))["objects"] if o.get("class") == "RenderSettings")["fields"]
plain = open(sys.argv[2]).read().splitlines()
fogged = open(sys.argv[3]).read().splitlines()
libraries = lambda lines: sum(1 for l in lines if l.startswith("device newLibraryWithSource:options:error: -> library"))
# Each drawn shader (a pipeline label) has a vertex and a fragment program, each compiled once more for linear fog.
shaders = {m.group(1) for m in (re.match(r'device newRenderPipelineStateWithDescriptor:error: .* -> pipeline#\d+ "([^"]*)"', l)
                                for l in plain) if m}
if not shaders or libraries(fogged) != libraries(plain) + 2 * len(shaders):
    sys.exit("%d libraries with fog, %d without, shaders %s: every program needs its one linear variant"
             % (libraries(fogged), libraries(plain), sorted(shaders)))
density, start, end = settings["m_FogDensity"], settings["m_LinearFogStart"], settings["m_LinearFogEnd"]
want = [density * 1.2011224, density * 1.442695, -1 / (end - start), end / (end - start)]
colour = [settings["m_FogColor"][c] for c in "rgba"]
def half(h):
    sign, exponent, fraction = h >> 15, (h >> 10) & 31, h & 1023
    return (-1) ** sign * (fraction / 1024 * 2 ** -14 if exponent == 0 else (1 + fraction / 1024) * 2 ** (exponent - 15))
records = [l for l in fogged if l.startswith("drawRecord ")]
if not records:
    sys.exit("no draw records")
for record in records:
    vertex = re.search(r"\| vertex [^|]*?6:buffer#(\d+)@(\d+)", record)
    fragment = re.search(r"\| fragment [^|]*?1:buffer#(\d+)@(\d+)", record)
    if not vertex or not fragment:
        sys.exit("a fogged draw without its fog entry: " + record[:300])
    if vertex.group(1) != fragment.group(1) or int(fragment.group(2)) != int(vertex.group(2)) + 16:
        sys.exit("the fragment stage reads another place of the fog entry: " + record[:300])
    entry = bytes.fromhex(re.search(r"\| fog ([0-9a-f]+)", record).group(1))
    params = struct.unpack_from("<4f", entry)
    if any(abs(g - w) > 1e-5 for g, w in zip(params, want)):
        sys.exit("fog parameters %s, expected %s" % (params, want))
    halves = [half(h) for h in struct.unpack_from("<4H", entry, 16)]
    if any(abs(g - w) > 1e-3 for g, w in zip(halves, colour)):
        sys.exit("fog colour %s, expected %s" % (halves, colour))
PY
echo "PASS"
