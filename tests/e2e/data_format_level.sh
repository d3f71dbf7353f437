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
from scene_colours import Expectations, Screenshot, lit_colour, rgb, to8
folder = sys.argv[1]
objects = {o.get("id"): o for o in json.load(open(os.path.join(folder, "worked", "level.json")))["objects"]}
def fields(name): return objects[name]["fields"]
camera, camera_position = fields("camC"), fields("camT")["m_LocalPosition"]
shot = Screenshot(os.path.join(folder, "worked", "shot.png"), camera, camera_position)
reversed_shot = Screenshot(os.path.join(folder, "reversed", "shot.png"), camera, camera_position)
check = Expectations()

background = to8(rgb(camera["m_BackGroundColor"]))
check.expect("bottom-left corner", shot.at_pixel(1, shot.height - 2), background, 2)
check.expect("top-right corner", shot.at_pixel(shot.width - 2, 1), background, 2)

# The rectangle: the lit shader's colour for its normal under the light's rotation.
geometry = objects["slabMesh"]["geometry"]
albedo = rgb(fields("clay")["m_SavedProperties"]["m_Colors"][0]["second"])
lit = lit_colour(albedo, rgb(fields("render")["m_AmbientLight"]), fields("sunL"), fields("sunT")["m_LocalRotation"],
                 geometry["normals"][0])
xs = [v[0] for v in geometry["vertices"]]
ys = [v[1] for v in geometry["vertices"]]
inside = [(min(xs) + 0.2 * (max(xs) - min(xs)), min(ys) + 0.2 * (max(ys) - min(ys))),
          ((min(xs) + max(xs)) / 2, (min(ys) + max(ys)) / 2),
          (min(xs) + 0.8 * (max(xs) - min(xs)), min(ys) + 0.9 * (max(ys) - min(ys)))]
for wx, wy in inside:
    check.expect("rectangle at %.2f, %.2f" % (wx, wy), shot.at_world(wx, wy), lit, 3)
check.expect("above the rectangle", shot.at_world((min(xs) + max(xs)) / 2, max(ys) + 0.3), background, 2)
check.expect("right of the rectangle", shot.at_world(max(xs) + 0.3, (min(ys) + max(ys)) / 2), background, 2)

# The sprite: white with alpha 1 in its middle, so its centre is the renderer's colour.
hero = fields("heroT")["m_LocalPosition"]
sprite = fields("badge")
half = sprite["m_Rect"]["width"] / sprite["m_PixelsToUnits"] / 2
tint = to8(rgb(fields("heroR")["m_Color"]))
check.expect("sprite centre", shot.at_world(hero["x"], hero["y"]), tint, 3)
check.expect("beyond the sprite", shot.at_world(hero["x"] + half + 0.3, hero["y"]), background, 2)

# Wound the other way, the rectangle is culled: the background shows where it was.
for wx, wy in inside:
    check.expect("reversed rectangle at %.2f, %.2f" % (wx, wy), reversed_shot.at_world(wx, wy), background, 2)
check.expect("sprite centre, reversed level", reversed_shot.at_world(hero["x"], hero["y"]), tint, 3)
sys.exit(check.report())
PY
echo "PASS"
