#!/usr/bin/env bash
# The worked level of docs/data-format.md, taken from the page's own text: "tavix-data level" makes its Data folder,
# "tavix-player --bundle" plays it, and the screenshot shows what the page says, each colour worked out from the
# level's numbers (camera, light, material, sprite tint). The same level with its rectangle wound the other way
# shows the background there: clockwise is the front.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
tool="$1"
player="$2"
data="$3"
page="$4"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT

mkdir -p "$folder/worked" "$folder/reversed"
awk '/<!-- worked level -->/ { found = 1; next }
     found && /^```json/ { inside = 1; next }
     inside && /^```/ { exit }
     inside { print }' "$page" >"$folder/worked/level.json"
[ -s "$folder/worked/level.json" ] || fail "no worked level in $page"
# The same level, each triangle of the rectangle's mesh counter-clockwise.
python3 - "$folder/worked/level.json" "$folder/reversed/level.json" <<'PY' || fail "the worked level is not JSON"
import json, sys
level = json.load(open(sys.argv[1]))
mesh = next(o for o in level["objects"] if o.get("id") == "slabMesh")
t = mesh["geometry"]["triangles"]
mesh["geometry"]["triangles"] = [i for k in range(0, len(t), 3) for i in (t[k], t[k + 2], t[k + 1])]
json.dump(level, open(sys.argv[2], "w"))
PY

for level in worked reversed; do
    "$tool" level "$folder/$level/level.json" "$data" || fail "tavix-data level refused the $level level"
    [ -f "$folder/$level/Data/mainData" ] || fail "no Data/mainData beside the $level level"
    output="$(timeout 120 "$player" --headless --bundle "$folder/$level" --screen 160x120@1 --frames 10 \
              --virtual-time --screenshot "$folder/$level/shot.png" 2>&1)"
    status=$?
    echo "$output"
    expect_status "$status" 0 "tavix-player on the $level level"
    expect_clean_log
    grep -qE "could not be loaded|^Shader error|refused|GLSL error|not found|Unsupported|OpenGLES error" \
        <<<"$output" && fail "an error line on the $level level"
done

E2E_DIR="$(dirname "$0")" python3 - "$folder" <<'PY' || fail "the worked level does not look as the page says"
import json, os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import load
folder = sys.argv[1]
objects = {o.get("id"): o for o in json.load(open(os.path.join(folder, "worked", "level.json")))["objects"]}
def fields(name): return objects[name]["fields"]
def rgb(c): return (c["r"], c["g"], c["b"])
def to8(c): return tuple(round(min(1.0, max(0.0, v)) * 255) for v in c)

camera, camT = fields("camC"), fields("camT")
def picture(level):
    width, height, rows = load(os.path.join(folder, level, "shot.png"))
    units_to_px = height / (2.0 * camera["orthographic size"])
    cx, cy = camT["m_LocalPosition"]["x"], camT["m_LocalPosition"]["y"]
    def pixel(wx, wy):
        x = int(width / 2 + (wx - cx) * units_to_px)
        y = int(height / 2 - (wy - cy) * units_to_px)
        return tuple(rows[y][x * 4:x * 4 + 3])
    return width, height, rows, pixel
bad = []
def expect(where, got, want, tolerance):
    if max(abs(g - w) for g, w in zip(got, want)) > tolerance:
        bad.append((where, got, want))

width, height, rows, pixel = picture("worked")
background = to8(rgb(camera["m_BackGroundColor"]))
expect("bottom-left corner", tuple(rows[height - 2][4:7]), background, 2)
expect("top-right corner", tuple(rows[1][(width - 2) * 4:(width - 2) * 4 + 3]), background, 2)

# The light's +Z axis from its rotation; the rectangle's normal from its geometry.
q = fields("sunT")["m_LocalRotation"]
x, y, z, w = q["x"], q["y"], q["z"], q["w"]
forward = (2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y))
geometry = objects["slabMesh"]["geometry"]
normal = geometry["normals"][0]
n_dot_l = max(0.0, sum(n * -f for n, f in zip(normal, forward)))
sun = fields("sunL")
light = [2 * sun["m_Intensity"] * c * n_dot_l for c in rgb(sun["m_Color"])]
ambient = rgb(fields("render")["m_AmbientLight"])
albedo = rgb(fields("clay")["m_SavedProperties"]["m_Colors"][0]["second"])
lit = to8([a * (amb + l) for a, amb, l in zip(albedo, ambient, light)])
xs = [v[0] for v in geometry["vertices"]]
ys = [v[1] for v in geometry["vertices"]]
inside = [(min(xs) + 0.2 * (max(xs) - min(xs)), min(ys) + 0.2 * (max(ys) - min(ys))),
          ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2),
          (min(xs) + 0.8 * (max(xs) - min(xs)), min(ys) + 0.9 * (max(ys) - min(ys)))]
for wx, wy in inside:
    expect("rectangle at %.2f, %.2f" % (wx, wy), pixel(wx, wy), lit, 3)
expect("above the rectangle", pixel((min(xs) + max(xs)) / 2, max(ys) + 0.3), background, 2)
expect("right of the rectangle", pixel(max(xs) + 0.3, (min(ys) + max(ys)) / 2), background, 2)

hero = fields("heroT")["m_LocalPosition"]
sprite = fields("badge")
half = sprite["m_Rect"]["width"] / sprite["m_PixelsToUnits"] / 2
expect("sprite centre", pixel(hero["x"], hero["y"]), to8(rgb(fields("heroR")["m_Color"])), 3)
expect("beyond the sprite", pixel(hero["x"] + half + 0.3, hero["y"]), background, 2)

# Wound the other way, the rectangle is culled: the background shows where it was.
_, _, _, reversed_pixel = picture("reversed")
for wx, wy in inside:
    expect("reversed rectangle at %.2f, %.2f" % (wx, wy), reversed_pixel(wx, wy), background, 2)
expect("sprite centre, reversed level", reversed_pixel(hero["x"], hero["y"]), to8(rgb(fields("heroR")["m_Color"])), 3)
if bad:
    print("wrong pixels:", bad)
    sys.exit(1)
PY
echo "PASS"
