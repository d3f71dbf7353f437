#!/usr/bin/env bash
# A character controller walks a level described by hand in tavix-player: floor top at y = 0, a step of 0.2 from
# x = 1.5, a wall whose face is at x = 5. The script E2E.ControllerProbe moves it by (0.1, -0.05, 0) each FixedUpdate
# until the sides flag is set. Radius 0.4, height 2 and skin 0.05 put its centre 1.05 above what it stands on.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 120 --virtual-time --frames 150
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "Couldn't load physics" <<<"$output" && fail "the physics kit did not start"

moves="$(grep "^Controller: " <<<"$output")"
hits="$(grep "^ControllerHit: " <<<"$output")"
[ -n "$moves" ] || fail "no move was logged"
python3 - "$moves" "$hits" <<'PYTHON' || fail "the walk is off what the level gives"
import struct, sys
radius, skin, half, step, wall_face = 0.4, 0.05, 1.0, 0.2, 5.0
rest = half + skin
f = lambda bits: struct.unpack("<f", struct.pack("<I", int(bits)))[0]
moves = [line.split()[1:] for line in sys.argv[1].splitlines()]
hits = [line.split()[1:] for line in sys.argv[2].splitlines() if line]
n, grounded, flags, x, y = moves[0]
if grounded != "1":
    sys.exit("not grounded after the first move on the floor")
if not any(abs(f(m[4]) - (step + rest)) < 0.005 for m in moves):
    sys.exit("never up on the step")
last = moves[-1]
if int(last[2]) & 1 == 0:
    sys.exit("the last move did not set the sides flag")
if any(int(m[2]) & 1 for m in moves[:-1]):
    sys.exit("sides set before the wall")
if abs(f(last[3]) - (wall_face - radius - skin)) > 0.01:
    sys.exit(f"final x {f(last[3])}, expected {wall_face - radius - skin}")
if abs(f(last[4]) - (step + rest)) > 0.005:
    sys.exit(f"final y {f(last[4])}, expected {step + rest}")
wall = [h for h in hits if h[1] == "Wall"]
if len(wall) != 1:
    sys.exit(f"{len(wall)} hits naming the wall, expected 1")
_, _, own, nx, ny, nz, length = wall[0]
if own != "own":
    sys.exit("the hit names another controller")
normal = (f(nx), f(ny), f(nz))
if max(abs(a - b) for a, b in zip(normal, (-1.0, 0.0, 0.0))) > 1e-3:
    sys.exit(f"wall normal {normal}")
if abs(f(length) - (0.1 ** 2 + 0.05 ** 2) ** 0.5) > 1e-5:
    sys.exit(f"move length {f(length)}")
if int(wall[0][0]) != int(last[0]):
    sys.exit("the wall was heard in another move than the one that stopped")
PYTHON
echo "PASS"
