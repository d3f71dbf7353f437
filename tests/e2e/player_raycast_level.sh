#!/usr/bin/env bash
# Scene ray casts and taps on colliders in tavix-player. The level (tests/fixtures/raycast_level) holds unit boxes
# with colliders: Target at (1, 2, 0), three stacked at x = 6 (y = 0, 2 and 4), Hidden at (-6, 0, 0) on layer 2
# ("Ignore Raycast"); an orthographic camera of size 5 at (0, 0, -10) on a 200 x 200 screen. E2E.RaycastProbe casts
# in Start: down from (1.2, 10, 0.1), which meets Target's top face y = 2.5 after 10 - 2.5; every hit down from
# (6.1, 10, 0.2); down onto Hidden with the default mask; a zero direction and a NaN origin. The touch script taps
# Target's pixel, then a pixel beside it; E2E.PointerProbe on Target and on Decoy, Target mirrored to (1, -2, 0),
# logs the pointer messages, so a screen read upside down shows. Floater, a 2 kg body under gravity -9.81 with a
# ConstantForce of (0, 19.62, 0), keeps its height of 10; E2E.ContactProbe logs it every fixed step. Rider, a 1 kg
# body at (30, 0.9, 0) turned about z so that its local -y points along (0.6, -0.8, 0), hangs a RaycastCollider of
# length 1 from its centre into RideFloor, whose top is y = 0.5: the segment meets the floor where a ray down it first
# does, 0.4 / 0.8 along it at x = 30.3, and its end lies 0.8 * 0.5 below the top (a plain capsule's deepest point
# would be the end, x = 30.6); E2E.ContactProbe logs the contact.
set -uo pipefail
player="$1"
data="$2"
script_dir="$(cd "$(dirname "$0")" && pwd)"
source "$script_dir/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

run_bundle "$bundle" 120 --screen 200x200@1 --frames 14 --virtual-time --touch-script "$script_dir/data/raycast_taps.txt"
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "Required engine hook" <<<"$output" && fail "a required engine hook is not set"

hit="$(grep "^Raycast: hit " <<<"$output")"
python3 - "$hit" <<'PYTHON' || fail "the ray down onto Target is off: $hit"
import sys
words = sys.argv[1].split()
# Raycast: hit NAME point X Y Z distance D
origin, top = (1.2, 10.0, 0.1), 2.0 + 0.5
expected = {"point": (origin[0], top, origin[2]), "distance": origin[1] - top}
if words[2] != "Target":
    sys.exit(f"hit {words[2]}")
point = tuple(float(w) for w in words[4:7])
if any(abs(a - b) > 1e-4 for a, b in zip(point, expected["point"])):
    sys.exit(f"point {point}, expected {expected['point']}")
if abs(float(words[8]) - expected["distance"]) > 1e-4:
    sys.exit(f"distance {words[8]}, expected {expected['distance']}")
PYTHON

all="$(grep "^Raycast: all" <<<"$output")"
[ "$(tr ' ' '\n' <<<"${all#Raycast: all }" | sort | tr '\n' ' ')" == "StackBottom StackMiddle StackTop " ] ||
    fail "every hit through the stack: $all"
expect_line "Raycast: layer 2 no hit null" "a box on layer 2 under the default mask"
expect_line "Raycast: bad input none none 0 null" "a zero direction and a NaN origin hit nothing"
# The ray form: the same hit (10 - 2.5 below the origin), then a ray too short for it, a negative distance and a NaN
# origin, each a miss that leaves the empty hit.
expect_line "Raycast: ray hit Target distance 7.5" "the ray form's hit"
expect_line "Raycast: ray misses none none none, left null 0 0 0 0" "the ray form's misses leave the empty hit"

pointer="$(grep "^Pointer: " <<<"$output")"
[ "$pointer" == "$(printf 'Pointer: Target OnPointerPress\nPointer: Target OnPointerClick\nPointer: Target OnPointerRelease')" ] ||
    fail "the tap on Target gave: $pointer"
heights="$(grep "^Contact: Floater fixed " <<<"$output")"
[ "$(wc -l <<<"$heights")" -ge 10 ] || fail "fewer than 10 fixed steps of Floater were logged"
python3 - "$heights" <<'PYTHON' || fail "the constant force does not hold Floater"
import struct, sys
for line in sys.argv[1].splitlines():
    words = line.split()
    y = struct.unpack("<f", struct.pack("<I", int(words[4])))[0]
    if abs(y - 10.0) > 1e-4:
        sys.exit(f"step {words[3]}: y {y}")
PYTHON
rider="$(grep -m1 "^Contact: Rider OnCollisionEnter " <<<"$output")"
python3 - "$rider" <<'PYTHON' || fail "the ray-cast collider met the floor elsewhere: $rider"
import struct, sys
words = sys.argv[1].split()
f = lambda w: struct.unpack("<f", struct.pack("<I", int(w)))[0]
# Contact: Rider OnCollisionEnter STEP OTHER BODY vx vy vz COUNT px py pz nx ny nz THIS OTHER
if len(words) < 4 or int(words[3]) > 1 or words[4:6] != ["RideFloor", "null"] or words[9] != "1":
    sys.exit("expected one contact with RideFloor in the first fixed steps")
along = (0.9 - 0.5) / 0.8
floor_point = (30.0 + 0.6 * along, 0.5)
depth = (1.0 - along) * 0.8
# The contact sits halfway between the floor's point and the segment's, depth below it.
expected = (floor_point[0], floor_point[1] - depth / 2, 0.0)
point = tuple(f(w) for w in words[10:13])
normal = tuple(f(w) for w in words[13:16])
if any(abs(a - b) > 1e-3 for a, b in zip(point, expected)):
    sys.exit(f"point {point}, expected {expected}")
if abs(normal[0]) > 1e-4 or abs(abs(normal[1]) - 1) > 1e-4 or abs(normal[2]) > 1e-4:
    sys.exit(f"normal {normal}")
PYTHON
echo "PASS"
