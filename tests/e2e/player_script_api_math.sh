#!/usr/bin/env bash
# The script math value types inside tavix-player: the test script component E2E.MathProbe works on the Vector3,
# Vector2, Color, Color32 and Rect values its stored fields were loaded with (through the engine's own layouts) and
# logs the results in the types' own text forms.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --frames 2 --virtual-time --frame-clock 0.02
expect_status "$status" 0 "tavix-player"
expect_clean_log

# (3, 4, 0): length 5, normalised by division per component; 9e-6 apart is equal, exactly 1e-5 apart is not.
# The hash is h(3) ^ (h(4) << 2) ^ (h(0) >> 2).
expect_line "Math: velocity (3.0, 4.0, 0.0) length 5 normalized (0.600, 0.800, 0.000) hash 1111490560, 9e-6 away Equal True, 1e-5 away NotEqual True" \
    "the stored Vector3"
expect_line "Math: SetComponent(3) raised System.IndexOutOfRangeException (Invalid Vector3 index!), velocity still (3.0, 4.0, 0.0)" \
    "the index error"
expect_line "Math: aim (3.0, 4.0) clamped to 2 (1.2, 1.6)" "the length clamp"
# Bytes by truncation and clamping; the packed word 0xFF8000FF is r = 255 (lowest byte), g = 0, b = 128, a = 255.
expect_line "Math: tint RGBA(0.999, 1.000, 1.500, -0.200) as bytes RGBA(254, 255, 255, 0), packed RGBA(255, 0, 128, 255) as floats RGBA(1.000, 0.000, 0.502, 1.000), half way to clear RGBA(0.500, 0.500, 0.750, -0.100)" \
    "the colours"
expect_line "Math: area (x:0.00, y:0.00, width:10.00, height:10.00) contains (0,0) True, (10,5) False, center (5.0, 5.0), hash 605028352" \
    "the stored Rect"
echo "PASS"
