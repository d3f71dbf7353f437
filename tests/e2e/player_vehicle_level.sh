#!/usr/bin/env bash
# A body on four wheel colliders settles on its springs in tavix-player: the level's Car (100 kg, gravity -10,
# fixed step 0.02) stands on wheels of radius 0.4 and travel 0.3 with springs of 5000 on a floor whose top is y = 0;
# E2E.FallProbe logs its height each FixedUpdate. It must start fully extended at 0.7, sink, and end where the
# four springs carry its weight: y = radius + travel - m g / (4 spring), within 1% of that compression.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 120 --virtual-time --frames 400
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -q "WheelCollider requires an attached Rigidbody" <<<"$output" && fail "a wheel found no body"
grep -q "illegal parameters" <<<"$output" && fail "a wheel was refused"

heights="$(grep "^Fall: " <<<"$output")"
[ "$(wc -l <<<"$heights")" -ge 300 ] || fail "fewer than 300 fixed steps were logged"
python3 - "$heights" <<'PYTHON' || fail "the car does not rest where its springs carry it"
import struct, sys
radius, travel, mass, gravity, spring = 0.4, 0.3, 100.0, 10.0, 5000.0
compression = mass * gravity / (4 * spring)
rest = radius + travel - compression
ys = [struct.unpack("<f", struct.pack("<I", int(line.split()[2])))[0] for line in sys.argv[1].splitlines()]
if abs(ys[0] - 0.7) > 1e-4:
    sys.exit(f"first height {ys[0]!r}, expected 0.7")
if min(ys) > rest:
    sys.exit(f"it never sank to {rest!r}")
if abs(ys[-1] - rest) > 0.01 * compression:
    sys.exit(f"last height {ys[-1]!r}, expected {rest!r}")
PYTHON
echo "PASS"
