#!/usr/bin/env bash
# tavix-player on a Data folder whose mainData, built by tavix-data from a description whose shader texts are files
# beside it, holds a ScriptMapper and Shaders beside the managers, with the built-in resource file holding the error
# and clear shaders. Start-up finds the error shader (its programs compile on the device); a shader that cannot run
# falls back by an old built-in name to a stored dependency, another one draws with the error shader; materials of
# a built-in shader text and of no shader load with the file; the player runs three frames and exits cleanly.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
shaders="$4"
resources="$5"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT

ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
classes="$("$player" --list-classes 2>/dev/null)" || fail "--list-classes failed"
for class in "21 Material" "48 Shader" "94 ScriptMapper"; do
    grep -qxF "$class" <<<"$classes" || fail "class \"$class\" is not registered"
done
mkdir -p "$bundle/Data" "$bundle/description/shaders"
cp "$description" "$bundle/description/mainData.json"
cp "$shaders"/*.shader "$bundle/description/shaders/"
cp "$resources" "$bundle/Data/tavix default resources"
cp "$resources.resS" "$bundle/Data/tavix default resources.resS"
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" || fail "metadata not written"
"$tool" build "$bundle/description/mainData.json" "$bundle/Data/mainData" || fail "tavix-data could not build the shaders"

dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the file"
grep -qF '"class": "ScriptMapper"' <<<"$dump" || fail "no ScriptMapper in the built file"
grep -qF 'Shader \"Diffuse\"' <<<"$dump" || fail "the Diffuse text was not read from its file"
grep -qF '"m_Name": "Hero"' <<<"$dump" || fail "no Material in the built file"
grep -qF '"name": "_Retired"' <<<"$dump" || fail "a saved name the shader lacks was not stored"
printf '%s' "$dump" >"$bundle/description/dumped.json"
"$tool" build "$bundle/description/dumped.json" "$bundle/rebuilt" || fail "tavix-data could not build its own dump"
cmp -s "$bundle/Data/mainData" "$bundle/rebuilt" || fail "the dump built again gives other bytes"

run_bundle "$bundle" 60 --frames 3 --virtual-time
expect_status "$status" 0 "tavix-player"
grep -q "Could not produce class" <<<"$output" && fail "the player could not make an object of the file"
grep -q "built-in error shader\|Internal-ErrorShader.shader could not be loaded" <<<"$output" &&
    fail "start-up did not find a runnable error shader"
grep -q "GLSL error\|Creation of shader" <<<"$output" && fail "a shader program did not compile"
expect_line "WARNING: Shader Unsupported: 'Tests/%s Unrunnable Alone' - Setting to default shader." \
    "the shader that cannot run"
[ "$(grep -c "Setting to default shader" <<<"$output")" = 1 ] || fail "only one shader should use the error shader"
expect_clean_log
echo "PASS"
