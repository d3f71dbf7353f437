"""Checks of the constant areas and fog entries tavix-player --metal records with each draw of the first level.

metal_constants.py lit DESCRIPTION TRANSCRIPT
metal_constants.py fog DESCRIPTION PLAIN_TRANSCRIPT FOGGED_TRANSCRIPT
metal_constants.py fixed DESCRIPTION TRANSCRIPT
metal_constants.py clear DESCRIPTION TRANSCRIPT
Expected values are worked out from the description; exits non-zero with the first difference.
"""
import json
import re
import struct
import sys

SCREEN = (160, 120)
NEAR, FAR = 0.3, 1000.0   # the camera's clip planes when the description gives none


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


class Level:
    def __init__(self, path):
        objects = {o.get("id"): o for o in json.load(open(path))["objects"]}
        self.objects = objects
        camera = objects["camC"]["fields"]
        size = camera["orthographic size"]
        right, top = size * SCREEN[0] / SCREEN[1], size
        projection = [1 / right, 0, 0, 0, 0, 1 / top, 0, 0, 0, 0, -2 / (FAR - NEAR), 0,
                      0, 0, -(FAR + NEAR) / (FAR - NEAR), 1]
        # Metal: the clip-space z row becomes half of itself plus half of the w row.
        for c in range(4):
            projection[c * 4 + 2] = 0.5 * projection[c * 4 + 2] + 0.5 * projection[c * 4 + 3]
        # The view looks down +z of the camera, whose eye space looks down -z.
        position = objects["camT"]["fields"]["m_LocalPosition"]
        self.view = mul([1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1],
                        translate({k: -v for k, v in position.items()}))
        slab = objects["slabT"]["fields"]["m_LocalPosition"]
        # The renderer draws the slab's scale into its vertices: its world matrix is its position alone.
        self.world = translate(slab)
        self.world_inverse = translate({k: -v for k, v in slab.items()})
        self.mvp = mul(projection, mul(self.view, self.world))
        saved = objects["clay"]["fields"]["m_SavedProperties"]
        self.color = [{e["first"]["name"]: e["second"] for e in saved["m_Colors"]}["_Color"][c] for c in "rgba"]
        tex = saved["m_TexEnvs"][0]["second"]
        self.texture_st = [tex["m_Scale"]["x"], tex["m_Scale"]["y"], tex["m_Offset"]["x"], tex["m_Offset"]["y"]]
        light = objects["sunL"]["fields"]
        self.light_color = [light["m_Color"][c] * light["m_Intensity"] for c in "rgba"]
        sun = rotate(objects["sunT"]["fields"]["m_LocalRotation"])
        self.to_sun = [-sun[8], -sun[9], -sun[10], 0.0]   # minus the sun's forward axis
        ambient = objects["render"]["fields"]["m_AmbientLight"]
        self.ambient = [ambient[c] for c in "rgb"]


def records(path):
    lines = [l for l in open(path).read().splitlines() if l.startswith("drawRecord ")]
    if not lines:
        sys.exit("no draw records in " + path)
    return lines


def field(record, name):
    for part in record.split(" | "):
        if part.startswith(name + " "):
            return bytes.fromhex(part[len(name) + 1:])
    return b""


def expect(what, got, want, tolerance=1e-5):
    for i, (g, w) in enumerate(zip(got, want)):
        if abs(g - w) > tolerance:
            sys.exit("%s element %d is %r, expected %r" % (what, i, g, w))
    if len(got) < len(want):
        sys.exit("%s: %d values, expected %d" % (what, len(got), len(want)))


def floats(data, offset, count):
    if len(data) < offset + 4 * count:
        sys.exit("a constant area of %d bytes has no %d floats at %d" % (len(data), count, offset))
    return struct.unpack_from("<%df" % count, data, offset)


def check_lit(level, transcript):
    # The lit quad's draws; the sprite's follow each.
    for record in records(transcript)[0::2]:
        vertex, fragment = field(record, "vertexConstants"), field(record, "fragmentConstants")
        expect("mvp", floats(vertex, 0, 16), level.mvp)
        expect("_Object2World", floats(vertex, 64, 16), level.world)
        expect("_World2Object", floats(vertex, 128, 16), level.world_inverse)
        expect("_MainTex_ST", floats(vertex, 192, 4), level.texture_st)
        expect("_Color", floats(fragment, 0, 4), level.color)
        expect("_LightColor0", floats(fragment, 16, 4), level.light_color)
        expect("_WorldSpaceLightPos0", floats(fragment, 32, 4), level.to_sun)


def half(h):
    sign, exponent, fraction = h >> 15, (h >> 10) & 31, h & 1023
    return (-1) ** sign * (fraction / 1024 * 2 ** -14 if exponent == 0 else (1 + fraction / 1024) * 2 ** (exponent - 15))


def libraries(lines):
    return sum(1 for l in lines if l.startswith("device newLibraryWithSource:options:error: -> library"))


def check_fog(level, plain_path, fogged_path):
    settings = level.objects["render"]["fields"]
    plain, fogged = open(plain_path).read().splitlines(), open(fogged_path).read().splitlines()
    # Each drawn shader (a pipeline label) has a vertex and a fragment program, each compiled once more for linear fog.
    shaders = {m.group(1) for m in (re.match(r'device newRenderPipelineStateWithDescriptor:error: .* -> pipeline#\d+ "([^"]*)"', l)
                                    for l in plain) if m}
    if not shaders or libraries(fogged) != libraries(plain) + 2 * len(shaders):
        sys.exit("%d libraries with fog, %d without, shaders %s: every program needs its one linear variant"
                 % (libraries(fogged), libraries(plain), sorted(shaders)))
    density, start, end = settings["m_FogDensity"], settings["m_LinearFogStart"], settings["m_LinearFogEnd"]
    want = [density * 1.2011224, density * 1.442695, -1 / (end - start), end / (end - start)]
    colour = [settings["m_FogColor"][c] for c in "rgba"]
    for record in records(fogged_path):
        vertex = re.search(r"\| vertex [^|]*?6:buffer#(\d+)@(\d+)", record)
        fragment = re.search(r"\| fragment [^|]*?1:buffer#(\d+)@(\d+)", record)
        if not vertex or not fragment:
            sys.exit("a fogged draw without its fog entry: " + record[:300])
        if vertex.group(1) != fragment.group(1) or int(fragment.group(2)) != int(vertex.group(2)) + 16:
            sys.exit("the fragment stage reads another place of the fog entry: " + record[:300])
        entry = field(record, "fog")
        if len(entry) < 24:
            sys.exit("no fog entry bytes: " + record[:300])
        expect("fog parameters", struct.unpack_from("<4f", entry), want)
        expect("fog colour", [half(h) for h in struct.unpack_from("<4H", entry, 16)], colour, 1e-3)


def check_fixed(level, transcript):
    lines = open(transcript).read().splitlines()
    generated = [l for l in lines if l == "device newLibraryWithSource:options:error: -> library [ffpMtlVProgMain,ffpMtlFShaderMain]"]
    if len(generated) != 1:
        sys.exit("%d generated libraries of both stages, expected one for the level's one fixed-function state" % len(generated))
    if not any(re.match(r"device newRenderPipelineStateWithDescriptor:error: vertex=ffpMtlVProgMain fragment=ffpMtlFShaderMain ", l)
               for l in lines):
        sys.exit("no pipeline state of the generated programs")
    # The eye-space direction towards the sun, and the device's ambient: half the scene's.
    view = level.view
    to_sun = [sum(view[k * 4 + r] * level.to_sun[k] for k in range(3)) for r in range(3)] + [0.0]
    for record in records(transcript)[0::2]:
        vertex = field(record, "vertexConstants")
        if len(vertex) < 1424:
            sys.exit("the generated vertex area has %d bytes, not 1424" % len(vertex))
        expect("mvp", floats(vertex, 0, 16), level.mvp)
        expect("mv", floats(vertex, 64, 16), mul(level.view, level.world))
        expect("lightmodel_ambient", floats(vertex, 800, 3), [a / 2 for a in level.ambient])
        expect("mat_ambient", floats(vertex, 832, 4), level.color)
        expect("mat_diffuse", floats(vertex, 848, 4), level.color)
        expect("light0Diffuse", floats(vertex, 912, 4), level.light_color)
        expect("light0Position", floats(vertex, 1040, 4), to_sun)
        expect("light1Diffuse", floats(vertex, 928, 4), [0, 0, 0, 0])


def check_clear(level, transcript):
    lines = open(transcript).read().splitlines()
    labels = {}
    for l in lines:
        m = re.match(r'device newRenderPipelineStateWithDescriptor:error: .* -> (pipeline#\d+) "([^"]*)"', l)
        if m:
            labels[m.group(1)] = m.group(2)
    current, clears = {}, []   # the draws under the clear shader's pipeline, as their records number them
    number = 0
    for l in lines:
        m = re.match(r"(renderEncoder#\d+) setRenderPipelineState: (pipeline#\d+)", l)
        if m:
            current[m.group(1)] = labels.get(m.group(2))
        m = re.match(r"(renderEncoder#\d+) draw(?:Indexed)?Primitives:", l)
        if m:
            number += 1
            if current.get(m.group(1)) == "Hidden/InternalClear":
                clears.append(number)
    if not clears:
        sys.exit("no draw of the clear shader: the inset camera's clear did not draw a quad")
    inset = level.objects["cam2C"]["fields"]
    colour = [inset["m_BackGroundColor"][c] for c in "rgba"]
    # The clear's quad is drawn over a unit square: orthographic 0..1 in x and y, -1..100 in depth, in Metal's z.
    n, f = -1.0, 100.0
    want = [2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0.5 * (-2 / (f - n)), 0, -1, -1, 0.5 * (-(f + n) / (f - n)) + 0.5, 1]
    records = {int(l.split()[1]): l for l in lines if l.startswith("drawRecord ")}
    for draw in clears:
        record = records.get(draw)
        if record is None:
            sys.exit("no record of draw %d" % draw)
        expect("the clear's mvp", floats(field(record, "vertexConstants"), 0, 16), want)
        stream = field(record, "stream0")
        # Immediate vertices: position, normal, then the colour's four bytes at 24.
        got = [b / 255 for b in stream[24:28]]
        expect("the clear's vertex colour", got, colour, 1 / 255 + 1e-6)


if __name__ == "__main__":
    mode, description = sys.argv[1], Level(sys.argv[2])
    {"lit": lambda: check_lit(description, sys.argv[3]),
     "fog": lambda: check_fog(description, sys.argv[3], sys.argv[4]),
     "fixed": lambda: check_fixed(description, sys.argv[3]),
     "clear": lambda: check_clear(description, sys.argv[3])}[mode]()
