#!/usr/bin/env bash
# The shadow level (tests/fixtures/shadow_level) with its camera on the deferred-lighting path (rendering path 2),
# built by tavix-data and played by tavix-player: the floor's pixels at least 3 pixels inside each light's shadow,
# as the description's camera, cubes and lights put it, read the shadowed value and those outside it the lit
# value (shadow_floor.py, within 6 per channel), and agree with the same level drawn by a forward camera. Lights of
# shadow type none under the shadowed quality level leave every floor pixel lit and draw what a quality level
# without shadows draws, on both paths; the spot light made a point light shadows the floor from its cube map on
both paths. Then the floor drawn with a forward-only copy of the lit shader
# (a left-over of the pre-pass, drawn by the forward loop after it) must receive the same shadows. Last, the sun
# with soft shadows: on OpenGL ES 3.0 its collected shadow is blurred, so the pixels on its edge lie between the
# shadowed and the lit value; OpenGL ES 2.0 has no soft shadows and its edge stays hard.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
resources="$4"
here="$(dirname "$0")"
source "$here/lib.sh"

work="$(mktemp -d)" || fail "no temporary folder"
bundles=()
trap 'rm -rf "$work" "${bundles[@]}"' EXIT
# variant NAME EDIT: the description with the Python edit applied to its objects (by id) as $work/NAME.json.
variant() {
    python3 - "$description" "$work/$1.json" "$2" <<'PY' || fail "no $1 level"
import json, sys
level = json.load(open(sys.argv[1]))
objects = {o.get("id"): o for o in level["objects"]}
objects["cameraC"]["fields"]["m_RenderingPath"] = 2
exec(sys.argv[3], {"level": level, "objects": objects})
json.dump(level, open(sys.argv[2], "w"))
PY
    cp "$(dirname "$description")/cookie.png" "$work/" || fail "no spot cookie beside the description"
}
# play NAME [ARGS...]: the level of $work/NAME.json played; its screenshot is $work/NAME.png, its frame-stats lines
# (with --frame-stats among ARGS) $work/NAME.stats.
play() {
    local bundle name="$1"
    shift
    bundle="$(level_bundle "$player" "$tool" "$work/$name.json")" || exit 1
    bundles+=("$bundle")
    mkdir -p "$bundle/home"
    cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"
    HOME="$bundle/home" run_bundle "$bundle" 240 --screen 160x120@1 --frames 3 --virtual-time \
        --screenshot "$work/$name.png" "$@"
    grep "^frame-stats: " <<<"$output" >"$work/$name.stats"
    expect_status "$status" 0 "tavix-player"
    expect_clean_log
    expect_graphics_api
    grep -qE "\(Filename: [^)]*(render|shaders|textures|gfx)/" <<<"$output" && fail "an error line from the render code"
    return 0
}

variant prepass ""
play prepass
# shadowed.txt (beside the PNG) gets the pixels in the sun's shadow, for the runs without the sun's shadows.
python3 "$here/shadow_floor.py" "$work/prepass.png" "$work/prepass.json" shadows 6 ||
    fail "the pre-pass shadows are not where the description puts them"

# Both lights with shadow type none under the same shadowed quality level: every floor pixel lit (those of the sun's
# shadow above among them), and no shadow work: as many draws as the level with the quality level's shadows off.
# Each on the pre-pass path and on the forward path.
untyped='objects["sunL"]["fields"]["m_Shadows"]["m_Type"] = 0
objects["spotL"]["fields"]["m_Shadows"]["m_Type"] = 0'
unshadowed_quality='
for level_entry in [o for o in level["objects"] if o["class"] == "QualitySettings"]:
    for quality in level_entry["fields"]["m_QualitySettings"]:
        quality["shadows"] = 0'
for path in 2 1; do
    variant "untyped$path" "objects['cameraC']['fields']['m_RenderingPath'] = $path
$untyped"
    play "untyped$path" --frame-stats
    python3 "$here/shadow_floor.py" "$work/untyped$path.png" "$work/untyped$path.json" none 6 ||
        fail "a light of shadow type none shadows the floor (rendering path $path)"
    variant "quality$path" "objects['cameraC']['fields']['m_RenderingPath'] = $path
$unshadowed_quality"
    play "quality$path" --frame-stats
    [ "$(wc -l <"$work/untyped$path.stats")" -ge 2 ] || fail "too few frame-stats lines (rendering path $path)"
    diff "$work/untyped$path.stats" "$work/quality$path.stats" ||
        fail "lights of shadow type none draw other than a quality level without shadows (rendering path $path)"
done
# The same level on the forward path: off the shadow edges both draw the same floor.
variant forward 'objects["cameraC"]["fields"]["m_RenderingPath"] = 1'
play forward
python3 "$here/shadow_floor.py" "$work/prepass.png" "$work/prepass.json" compare 6 "$work/forward.png" ||
    fail "the pre-pass and the forward floor differ"

# The spot light made a point light: the block's shadow from its cube map, on both paths.
for path in 2 1; do
    variant "point$path" "objects['cameraC']['fields']['m_RenderingPath'] = $path
objects['spotL']['fields']['m_Type'] = 2"
    play "point$path"
    python3 "$here/shadow_floor.py" "$work/point$path.png" "$work/point$path.json" hard 6 ||
        fail "the point light's shadows are not where the description puts them (rendering path $path)"
done

# The forward-only lit shader: the lit shader's text without its pre-pass passes, under a name of its own.
python3 - "$here/../../builtin/shaders/Lit.shader" "$work/LitForward.shader" <<'PY' || fail "no forward-only shader"
import re, sys
text = open(sys.argv[1]).read()
marker = '    Pass {\n        Name "PREPASS"'
while marker in text:
    start = text.index(marker)
    end = text.index('\n    Pass {', start + 1)
    text = text[:start] + text[end + 1:]
assert '"LightMode" = "PrePass' not in text
open(sys.argv[2], "w").write(text.replace('Shader "Tavix/Lit"', 'Shader "Tests/LitForward"', 1))
PY
variant leftover '
level["objects"].append({"id": "forwardShader", "class": "Shader",
                         "fields": {"m_Name": "LitForward", "m_Script": {"textFile": "LitForward.shader"},
                                    "m_PathName": "", "m_Dependencies": [], "m_ShaderIsBaked": True}})
objects["clay"]["fields"]["m_Shader"] = "@forwardShader"'
play leftover
python3 "$here/shadow_floor.py" "$work/leftover.png" "$work/leftover.json" hard 6 ||
    fail "the forward-only floor does not receive the shadows where the description puts them"

variant soft '
objects["sunL"]["fields"]["m_Shadows"]["m_Type"] = 2
for level_entry in [o for o in level["objects"] if o["class"] == "QualitySettings"]:
    for quality in level_entry["fields"]["m_QualitySettings"]:
        quality["shadows"] = 2'
play soft
if [ "${TAVIX_E2E_API:-es3}" = es2 ]; then
    python3 "$here/shadow_floor.py" "$work/soft.png" "$work/soft.json" hard 6 || fail "OpenGL ES 2.0's soft sun is not hard"
else
    python3 "$here/shadow_floor.py" "$work/soft.png" "$work/soft.json" soft 6 || fail "the soft sun's edge is not blurred"
fi
echo "PASS"
