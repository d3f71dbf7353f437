#!/usr/bin/env bash
# Cameras drawing where their rects say, on OpenGL ES 2.0 and 3.0 (the levels' PlayerSettings "targetIOSGraphics"):
# two hand-written levels built by tavix-data, played headless by tavix-player, their screenshots checked against
# what the test works out from the descriptions' own numbers.
#   camera_rects: a full-screen orthographic camera (depth 0) with a red quad in the lower half and a magenta quad
#     near it over the upper half; a perspective camera (depth 1) on rect (0, 0.5, 1, 0.5) with the stored clear
#     flags 0 (so colour, depth and stencil) and the stored near clip 0 (so 0.01), drawing a green quad, a quad
#     0.05 in front of it and one 0.005 in front of it (clipped); a corner camera (depth 2) that only clears
#     yellow. The top half must show the second camera's picture at its projection's rows, the corner yellow and
#     the rest the first camera's picture.
#   camera_light: a quad of the built-in lit shader with no ambient light under a per-pixel point light up and to
#     the right of the screen's centre: the additive pass's formula at the light, nothing outside its range.
set -uo pipefail
player="$1"
tool="$2"
fixtures="$3"
resources="$4"
source "$(dirname "$0")/lib.sh"
work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
# A home of its own: the player's program-binary cache is not shared with the players other tests run meanwhile.
export HOME="$work/home"
mkdir -p "$HOME"

# run_level LEVEL API: the level's description with the API chosen, built and played; leaves the screenshot at
# $work/LEVEL-API.png.
run_level() {
    local level="$1" api="$2" description="$work/$1-$2.json" bundle
    python3 - "$fixtures/$level/mainData.json" "$description" "$api" <<'PY' || fail "cannot write the $level description"
import json, sys
described = json.load(open(sys.argv[1]))
for entry in described["objects"]:
    if entry["class"] == "PlayerSettings":
        entry.setdefault("fields", {})["targetIOSGraphics"] = int(sys.argv[3])
json.dump(described, open(sys.argv[2], "w"))
PY
    # Images are named relative to the description.
    cp "$fixtures/$level/"*.png "$work/" 2>/dev/null
    bundle="$(level_bundle "$player" "$tool" "$description")" || fail "the $level level was not built"
    cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"
    run_bundle "$bundle" 120 --screen 160x120@1 --frames 4 --virtual-time --screenshot "$work/$level-$api.png"
    rm -rf "$bundle"
    expect_status "$status" 0 "tavix-player on $level, API $api"
    expect_clean_log
    local created="Creating OpenGLES2.0 graphics device"
    [ "$api" = 3 ] && created="Creating OpenGL ES 3.0 graphics device"
    expect_line "$created" "$level on API $api"
    grep -qE "\(Filename: [^)]*(render|shaders|textures)/" <<<"$output" && fail "an error line from the render code"
    grep -qE "^Shader error|GLSL error|could not be loaded|refused" <<<"$output" && fail "an error line"
    return 0
}

for api in 2 3; do
    run_level camera_rects "$api"
    E2E_DIR="$(dirname "$0")" python3 - "$work/camera_rects-$api.png" "$fixtures/camera_rects/mainData.json" <<'PY' \
        || fail "API $api: the cameras do not draw where their rects say"
import json, math, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
assert (width, height) == (160, 120), (width, height)
objects = {o.get("id"): o for o in json.load(open(sys.argv[2]))["objects"]}
def fields(name): return objects[name]["fields"]
def to8(c): return tuple(round(v * 255) for v in (c["r"], c["g"], c["b"]))
def material(renderer): return to8(fields(fields(renderer)["m_Materials"][0][1:])["m_SavedProperties"]["m_Colors"][0]["second"])

def pixel_rect(camera):
    """The camera's viewport in screen pixels, bottom-left origin (left, bottom, right, top)."""
    r = fields(camera).get("m_NormalizedViewPortRect", {"x": 0, "y": 0, "width": 1, "height": 1})
    return (r["x"] * width, r["y"] * height, (r["x"] + r["width"]) * width, (r["y"] + r["height"]) * height)

def quad_on_screen(camera, quad):
    """A camera-facing quad's rectangle in screen pixels, top-left origin (left, top, right, bottom)."""
    c, t = fields(camera + "C"), fields(camera + "T")["m_LocalPosition"]
    q = fields(quad + "T")
    p, s = q["m_LocalPosition"], q["m_LocalScale"]
    left, bottom, right, top = pixel_rect(camera + "C")
    vw, vh = right - left, top - bottom
    near = c["near clip plane"]
    if not c.get("orthographic"):
        near = max(near, 0.01)   # a stored camera is made consistent as it loads
    depth = p["z"] - t["z"]
    if depth < near:
        return None
    if c.get("orthographic"):
        half_h = c["orthographic size"]
    else:
        half_h = depth * math.tan(math.radians(c["field of view"] / 2))
    half_w = half_h * vw / vh
    def column(x): return left + ((x - t["x"]) / half_w + 1) / 2 * vw
    def row(y): return height - (bottom + ((y - t["y"]) / half_h + 1) / 2 * vh)
    return (column(p["x"] - s["x"] / 2), row(p["y"] + s["y"] / 2), column(p["x"] + s["x"] / 2), row(p["y"] - s["y"] / 2))

def inside(rect, x, y): return rect is not None and rect[0] < x < rect[2] and rect[1] < y < rect[3]
def near_edge(rect, x, y, margin=1.5):
    if rect is None: return False
    return (rect[1] - margin < y < rect[3] + margin and any(abs(x - e) < margin for e in (rect[0], rect[2]))) or \
           (rect[0] - margin < x < rect[2] + margin and any(abs(y - e) < margin for e in (rect[1], rect[3])))
def screen(rect):
    """A bottom-left-origin pixel rect as a top-left one."""
    return (rect[0], height - rect[3], rect[2], height - rect[1])

cameras = sorted(["Backcamera", "Topcamera", "Cornercamera"], key=lambda c: fields(c + "C")["m_Depth"])
layers = {c: fields(c + "C")["m_CullingMask"]["m_Bits"] for c in cameras}
quads = [q for q in ("Red", "Cover", "Green", "Toonear", "Near")]
drawn = {c: [(quad_on_screen(c, q), material(q + "R"), fields(c + "T")["m_LocalPosition"]["z"] - fields(q + "T")["m_LocalPosition"]["z"], q)
             for q in quads if layers[c] & (1 << fields(q).get("m_Layer", 0))] for c in cameras}
assert quad_on_screen("Topcamera", "Toonear") is None, "the quad 0.005 away lies before the near plane"

checked, bad, edges = 0, [], []
for c in cameras:
    edges.append(screen(pixel_rect(c + "C")))
    edges += [r for r, _, _, _ in drawn[c]]
for y in range(height):
    for x in range(width):
        cx, cy = x + 0.5, y + 0.5
        if any(near_edge(r, cx, cy) for r in edges):
            continue
        colour = None
        for c in cameras:           # later cameras draw over earlier ones, only inside their own rect
            if not inside(screen(pixel_rect(c + "C")), cx, cy):
                continue
            colour = to8(fields(c + "C")["m_BackGroundColor"])
            nearest = None
            for rect, quad_colour, _, name in drawn[c]:
                # The nearer of overlapping quads wins; all of them face the camera.
                if inside(rect, cx, cy):
                    z = fields(name + "T")["m_LocalPosition"]["z"]
                    if nearest is None or z < nearest[0]:
                        nearest = (z, quad_colour)
            if nearest:
                colour = nearest[1]
        got = tuple(rows[y][x * 4:x * 4 + 3])
        checked += 1
        if colour is None or max(abs(g - w) for g, w in zip(got, colour)) > 2:
            bad.append(((x, y), got, colour))
seen = {tuple(rows[y][x * 4:x * 4 + 3]) for y in range(height) for x in range(width)}
if bad or checked < width * height // 2:
    print(f"{len(bad)} of {checked} pixels wrong, first:", bad[:10])
    sys.exit(1)
# Every colour of the description shows: both cameras' clears, the corner, each drawn quad.
for wanted in [(64, 64, 64), (0, 0, 255), (255, 255, 0), (255, 0, 0), (0, 255, 0), (0, 255, 255)]:
    if not any(max(abs(a - b) for a, b in zip(s, wanted)) <= 2 for s in seen):
        sys.exit(f"no pixel of {wanted}")
PY
    echo "API $api: camera rects as described"

    run_level camera_light "$api"
    E2E_DIR="$(dirname "$0")" python3 - "$work/camera_light-$api.png" "$fixtures/camera_light/mainData.json" <<'PY' \
        || fail "API $api: the point light does not light the quad as the lit shader's formula says"
import json, math, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
width, height, rows = load(sys.argv[1])
objects = {o.get("id"): o for o in json.load(open(sys.argv[2]))["objects"]}
def fields(name): return objects[name]["fields"]
camera, eye = fields("MaincameraC"), fields("MaincameraT")["m_LocalPosition"]
slab = fields("SlabT")
light, lamp = fields("lampL"), fields("lampT")["m_LocalPosition"]
albedo = fields("clay")["m_SavedProperties"]["m_Colors"][0]["second"]
background = tuple(round(camera["m_BackGroundColor"][k] * 255) for k in "rgb")
distance = slab["m_LocalPosition"]["z"] - eye["z"]
half_h = distance * math.tan(math.radians(camera["field of view"] / 2))
half_w = half_h * width / height

def world(x, y):
    """The point of the quad's plane the pixel centre shows."""
    return (eye["x"] + ((x + 0.5) / width * 2 - 1) * half_w, eye["y"] + (1 - (y + 0.5) / height * 2) * half_h,
            slab["m_LocalPosition"]["z"])

def lit(p):
    """The additive pass: albedo x 2 x colour x intensity x max(0, n . l) x F(q); the base pass adds no light."""
    d = [lamp[k] - v for k, v in zip("xyz", p)]
    length = math.sqrt(sum(v * v for v in d))
    n_dot_l = max(0.0, -d[2] / length)   # the quad faces the camera: n = (0, 0, -1)
    q = length * length / (light["m_Range"] ** 2)
    f = 0.0 if q > 1 else 1 / (1 + 25 * q) * ((1 - (q - 0.64) / 0.36) if q >= 0.64 else 1)
    return tuple(round(min(1.0, albedo[k] * 2 * light["m_Color"][k] * light["m_Intensity"] * n_dot_l * f) * 255)
                 for k in "rgb")

sx, sy = slab["m_LocalPosition"]["x"], slab["m_LocalPosition"]["y"]
hw, hh = slab["m_LocalScale"]["x"] / 2, slab["m_LocalScale"]["y"] / 2
bad, brightest, checked = [], (0, None), 0
for y in range(height):
    for x in range(width):
        p = world(x, y)
        edge = min(abs(abs(p[0] - sx) - hw), abs(abs(p[1] - sy) - hh)) < 2 * half_h / height
        if edge:
            continue
        on_quad = abs(p[0] - sx) < hw and abs(p[1] - sy) < hh
        want = lit(p) if on_quad else background
        got = tuple(rows[y][x * 4:x * 4 + 3])
        checked += 1
        if max(abs(g - w) for g, w in zip(got, want)) > 3:
            bad.append(((x, y), got, want))
        if on_quad and sum(want) > brightest[0]:
            brightest = (sum(want), (x, y))
# The brightest pixel lies under the light, up and to the right of the centre (row 0 is the top).
bx, by = brightest[1]
if not (bx > width / 2 + 10 and by < height / 2 - 5):
    sys.exit(f"the brightest pixel is at {brightest[1]}")
if bad:
    print(f"{len(bad)} of {checked} pixels wrong, first:", bad[:10])
    sys.exit(1)
PY
    echo "API $api: the point light as described"
done
echo "PASS"
