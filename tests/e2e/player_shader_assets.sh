#!/usr/bin/env bash
# tavix-player on a Data folder whose mainData, built by tavix-data from a description, holds a CGProgram and a
# ComputeShader beside the managers: the player reads both (an unregistered class would be "Could not produce
# class with ID ..."), finishes the compute shader on its graphics device, runs three frames and exits cleanly.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
player="$1"
tool="$2"
description="$3"
bundle="$(mktemp -d)"
trap 'rm -rf "$bundle"' EXIT

ln -f "$player" "$bundle/tavix-player" 2>/dev/null || cp "$player" "$bundle/tavix-player"
classes="$("$player" --list-classes 2>/dev/null)" || fail "--list-classes failed"
for class in "72 ComputeShader" "109 CGProgram"; do
    grep -qxF "$class" <<<"$classes" || fail "class \"$class\" is not registered"
done
mkdir -p "$bundle/Data"
"$player" --write-script-metadata "$bundle/Data/Managed/Metadata/global-metadata.dat" || fail "metadata not written"
"$tool" build "$description" "$bundle/Data/mainData" || fail "tavix-data could not build the shader assets"

# The file holds both classes as the tool wrote them.
dump="$("$tool" dump "$bundle/Data/mainData")" || fail "tavix-data could not dump the file"
grep -qF '"class": "CGProgram"' <<<"$dump" || fail "no CGProgram in the built file"
grep -qF '"class": "ComputeShader"' <<<"$dump" || fail "no ComputeShader in the built file"

run_bundle "$bundle" 60 --frames 3 --virtual-time
expect_status "$status" 0 "tavix-player"
grep -q "Could not produce class" <<<"$output" && fail "the player could not make an object of the file"
grep -q "Compute shader '" <<<"$output" && fail "the compute shader was refused"
expect_clean_log
echo "PASS"
