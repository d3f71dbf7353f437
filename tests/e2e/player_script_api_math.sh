#!/usr/bin/env bash
# The script math value types inside tavix-player: the test script component E2E.MathProbe works on the Vector3,
# Vector2, Color, Color32, Rect, Quaternion, Bounds and Matrix4x4 values its stored fields were loaded with (through
# the engine's own layouts) and logs the results in the types' own text forms. The Euler conversions, inverses,
# box queries and projections run in the engine through the math bindings the player registers at start-up.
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
# 90 degrees about X is the pole looking down; the inverse is the conjugate; q and -q differ.
expect_line "Math: rotation (0.7, 0.0, 0.0, 0.7) euler (90.0, 0.0, 0.0) turns (0,1,0) to (0.000, 0.000, 1.000), inverse x -0.707106769, NotEqual to its negation True, from degrees (0,90,0) (0.0, 0.7, 0.0, 0.7)" \
    "the stored Quaternion"
# Both faces inside; a ray from inside the box would read a negative entry, a miss leaves the caller's 42.
expect_line "Math: box Center: (0.0, 0.0, 0.0), Extents: (1.0, 1.0, 1.0) contains (1,1,1) True, (1.0001,0,0) False, sqr distance to (2,2,0) 2, ray Origin: (0.0, 0.0, -5.0), Dir: (0.0, 0.0, 1.0) hits True at 4, backwards False distance still 42" \
    "the stored Bounds"
expect_line "Math: plane normal (0.0, 1.0, 0.0) distance -3, cast up True 2, sideways False 0" "the plane"
# The stored matrix is TRS((1,2,3), identity, (2,2,2)), read row by row from e00..e33; a singular matrix inverts to
# zeros and Invert says so.
expect_line "Math: model row 0 (2.0, 0.0, 0.0, 1.0) equals TRS True, inverse column 3 (-0.5, -1.0, -1.5, 1.0), model * inverse isIdentity True, Invert of zero False isIdentity False, perspective e00 1.73205 e22 -1.0006001, GetElement(0,4) raised System.IndexOutOfRangeException (Invalid matrix index!)" \
    "the stored Matrix4x4"
echo "PASS"
