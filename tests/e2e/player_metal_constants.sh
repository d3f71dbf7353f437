#!/usr/bin/env bash
# The constant areas of the first level's draws on Metal: tavix-player --metal records, with every draw, the bytes
# bound at index 0 of both stages (tests/e2e/metal_constants.py works out the expected values from the description).
#  - The level as it is: the lit quad's vertex area holds the world-view-projection (the camera's orthographic size,
#    the default clip planes, the 160x120 screen, the slab's position) in Metal's depth convention (z from 0 to 1),
#    the object-to-world and world-to-object matrices and the texture's scale and offset; its fragment area the
#    material's colour, the sun's colour times its intensity and the direction towards the sun (±1e-5).
#  - With linear fog on in its render settings: every program is compiled once more for its fog variant, each draw
#    binds the fog entry at vertex index 6 and, 16 bytes on, at fragment index 1, and the entry holds the densities
#    and the linear ramp worked out from the settings and the fog colour as half floats.
#  - With the camera on the vertex-lit path and the quad on the vertex-lit material: the quad draws through one
#    generated fixed-function library of both stages, whose vertex area holds the matrices, the material colour,
#    the sun's colour and its eye-space direction and half the scene's ambient colour.
#  - With a second camera drawing into the top-right quarter after the first: its clear comes inside the open pass,
#    so it is a quad of the clear shader, whose constants hold the clear's own projection and whose vertices the
#    camera's background colour.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
resources="$4"
check="$(dirname "$0")/metal_constants.py"
work="$(mktemp -d)" || fail "no temporary folder"
bundles=()
trap 'rm -rf "$work" "${bundles[@]}"' EXIT

# variant NAME PYTHON: a copy of the level, with its images, changed by the Python statements (data is the JSON).
variant() {
    mkdir -p "$work/$1" && cp "$(dirname "$description")"/* "$work/$1/" || fail "cannot copy the level"
    python3 -c "import json, sys
data = json.load(open(sys.argv[1]))
objects = {o.get('id'): o for o in data['objects']}
$2
json.dump(data, open(sys.argv[1], 'w'))" "$work/$1/mainData.json" || fail "cannot write the $1 level"
}

# play DESCRIPTION: runs the level on Metal; its bundle (with the transcript metal.txt) becomes $played.
play() {
    local bundle
    bundle="$(level_bundle "$player" "$tool" "$1")" || exit 1
    bundles+=("$bundle")
    cp "$resources" "$bundle/Data/tavix default resources" || fail "no built-in resources"
    run_bundle "$bundle" 120 --metal --screen 160x120@1 --frames 3 --virtual-time \
        --metal-transcript "$bundle/metal.txt" >"$bundle/log"
    expect_status "$status" 0 "tavix-player --metal on $1"
    expect_line "Initializing Metal device caps" "the Metal device was not made"
    grep -q "Metal: Error" <<<"$output" && fail "a Metal program or pipeline failed on $1"
    grep -q "Shader Unsupported" <<<"$output" && fail "a shader is not supported on Metal: $(grep "Shader Unsupported" <<<"$output")"
    played="$bundle"
}

play "$description"
plain="$played"
python3 "$check" lit "$description" "$plain/metal.txt" || fail "the lit draws' constants are not the description's"

variant fog 'objects["render"].setdefault("fields", {}).update({"m_Fog": True, "m_FogMode": 1,
    "m_FogColor": {"r": 0.25, "g": 0.5, "b": 0.75, "a": 1}, "m_LinearFogStart": 4, "m_LinearFogEnd": 20, "m_FogDensity": 0.1})'
play "$work/fog/mainData.json"
fogged="$played"
python3 "$check" fog "$work/fog/mainData.json" "$plain/metal.txt" "$fogged/metal.txt" ||
    fail "the fogged draws are not the description's"

variant fixed 'objects["camC"]["fields"]["m_RenderingPath"] = 0
objects["clay"]["fields"]["m_Shader"] = {"file": 1, "pathID": 10761}'
play "$work/fixed/mainData.json"
fixed="$played"
python3 "$check" fixed "$work/fixed/mainData.json" "$fixed/metal.txt" ||
    fail "the fixed-function draws' constants are not the description's"

variant inset 'data["objects"] += [
    {"id": "cam2", "class": "GameObject", "pathID": 103, "fields": {"m_Name": "Inset", "m_IsActive": True,
     "m_Component": [{"first": 4, "second": "@cam2T"}, {"first": 20, "second": "@cam2C"}]}},
    {"id": "cam2T", "class": "Transform", "pathID": 104, "fields": {"m_GameObject": "@cam2", "m_LocalPosition": {"x": 0, "y": 0, "z": -10}}},
    {"id": "cam2C", "class": "Camera", "pathID": 105, "fields": {"m_GameObject": "@cam2", "m_Enabled": True, "m_ClearFlags": 2,
     "m_BackGroundColor": {"r": 0.9, "g": 0.1, "b": 0.3, "a": 1}, "orthographic": True, "orthographic size": 4, "m_Depth": 1,
     "m_NormalizedViewPortRect": {"x": 0.5, "y": 0.5, "width": 0.5, "height": 0.5}}}]'
play "$work/inset/mainData.json"
inset="$played"
python3 "$check" clear "$work/inset/mainData.json" "$inset/metal.txt" || fail "the inset camera's clear is not the description's"
echo "PASS"
