#!/usr/bin/env bash
# A rigid body without collider falls in tavix-player as the fixed step says: the level's Ball starts at y0 = 12
# with mainData's gravity (-3.5) and fixed timestep (0.025 s); the test script component E2E.FallProbe logs, in
# every FixedUpdate, the steps it saw before and the height's float bits. After n steps the height must be
# y0 + g dt^2 n (n + 1) / 2.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 60 --virtual-time --frames 12
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -qE "\(Filename: [^)]*physics/" <<<"$output" && fail "a line from the physics code or its kit"
grep -q "Couldn't load physics" <<<"$output" && fail "the physics kit did not start"

heights="$(grep "^Fall: " <<<"$output")"
[ "$(wc -l <<<"$heights")" -ge 10 ] || fail "fewer than 10 fixed steps were logged"
python3 - "$heights" <<'PYTHON' || fail "a height is off the fixed step's formula"
import struct, sys
y0, g, dt = 12.0, -3.5, 0.025
for line in sys.argv[1].splitlines():
    _, steps, bits = line.split()
    n = int(steps)
    y = struct.unpack("<f", struct.pack("<I", int(bits)))[0]
    expected = y0 + g * dt * dt * n * (n + 1) / 2
    if abs(y - expected) > 1e-4:
        sys.exit(f"step {n}: y {y!r}, expected {expected!r}")
PYTHON
expect_line "Fall: 0 $(python3 -c 'import struct; print(struct.unpack("<I", struct.pack("<f", 12.0))[0])')" \
    "the first FixedUpdate sees the starting height"
echo "PASS"
