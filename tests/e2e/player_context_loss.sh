#!/usr/bin/env bash
# tavix-player on three levels built by tavix-data (the mesh renderers' quads, the first level's lit mesh and
# sprite, the six-sided sky), each run twice on the same frame clock: once as is, once with the OpenGL ES context
# emptied after frame 5 (every texture, buffer, program, shader, renderbuffer and framebuffer but the display's
# own is deleted, and the device is told the context was recreated). The device rebuilds what the engine holds,
# so the frame presented after the loss is the one the undisturbed run presents, pixel for pixel.
set -uo pipefail
player="$1"
tool="$2"
resources="$3"
fixtures="$4"
skyShader="$5"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)" || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
# The sky description names its shader's text beside it.
mkdir -p "$work/sky"
cp "$fixtures/halo_level/mainData.json" "$work/sky/mainData.json" && cp "$skyShader" "$work/sky/Skybox-6Sided.shader" ||
    fail "cannot copy the sky level"

frames=6
lossFrame=5
for level in mesh_renderer_level first_level sky; do
    case "$level" in
        sky) description="$work/sky/mainData.json" ;;
        *) description="$fixtures/$level/mainData.json" ;;
    esac
    bundle="$(level_bundle "$player" "$tool" "$description")" || exit 1
    mv "$bundle" "$work/$level-bundle" && bundle="$work/$level-bundle"
    cp "$resources" "$resources.resS" "$bundle/Data/" || fail "no built-in resource file (or its pixels)"

    run_bundle "$bundle" 120 --screen 160x120@1 --frames "$frames" --virtual-time --frame-clock 0.02 \
        --screenshot "$bundle/kept.png"
    expect_status "$status" 0 "tavix-player on $level"
    expect_clean_log
    expect_graphics_api

    run_bundle "$bundle" 120 --screen 160x120@1 --frames "$frames" --virtual-time --frame-clock 0.02 \
        --lose-context-at-frame "$lossFrame" --screenshot "$bundle/lost.png"
    expect_status "$status" 0 "tavix-player on $level with the context lost"
    expect_clean_log
    expect_graphics_api
    lost="$(grep -oE "^tavix-player: the OpenGL ES context lost [0-9]+ objects after frame $lossFrame$" <<<"$output")" ||
        fail "$level: the context was not emptied after frame $lossFrame"
    [ "$(grep -oE "[0-9]+ objects" <<<"$lost" | cut -d' ' -f1)" -gt 0 ] || fail "$level: the context held no objects"
    grep -qE "GLSL error|OpenGLES error|Framebuffer is not complete" <<<"$output" && fail "$level: a GL error after the loss"

    E2E_DIR="$(dirname "$0")" python3 - "$bundle/kept.png" "$bundle/lost.png" "$level" <<'PY' ||
import os, sys
sys.path.insert(0, os.environ["E2E_DIR"])
from png_rows import differing, load
kept, lost, level = load(sys.argv[1]), load(sys.argv[2]), sys.argv[3]
width, height, rows = kept
colours = {bytes(row[x * 4:x * 4 + 3]) for row in rows for x in range(width)}
if colours == {bytes(3)}:
    print(f"{level}: the undisturbed frame is black; nothing was drawn to compare")
    sys.exit(1)
if kept != lost:
    changed = differing(kept, lost)
    print(f"{level}: {len(changed)} pixels differ after the context loss, first at {changed[:3]}")
    sys.exit(1)
PY
        fail "$level: the frame after the context loss is not the undisturbed one"
done
echo "PASS"
