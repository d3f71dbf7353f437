#!/usr/bin/env bash
# Meshes, textures, sprites, shaders, materials and text assets through the script API inside tavix-player: the
# test script component E2E.RenderApiProbe builds a quad mesh and feeds it bad arrays, makes, fills, applies and
# decodes textures, reads a trimmed and a tightly packed stored sprite, finds the stored shader, makes a material
# of it and reads a stored text asset that holds a zero byte.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --frames 2 --virtual-time --frame-clock 0.02
expect_status "$status" 0 "tavix-player"
grep -q "Required engine hook" <<<"$output" && fail "a required engine hook is not set"
echo "$output"
echo "PASS"
