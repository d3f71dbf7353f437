#!/usr/bin/env bash
# Joints in tavix-player. The level (tests/fixtures/joint_level) has gravity g = -10 and a fixed step dt = 0.01 s: a
# Weight of mass 2 held to the world by a fixed joint whose break force 10 is half its weight, and a Bob of mass 1
# on a hinge about z whose anchor lies L = 1 above it, swung 5 degrees. E2E.JointProbe on both logs the position
# every fixed step and "OnJointBreak" with its value. The joint must break in the first step with the weight's
# 20 N, the weight then falls freely (the joint is gone), and the bob swings with the period 2 pi sqrt(L / g).
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 120 --virtual-time --frames 120
expect_status "$status" 0 "tavix-player"
expect_clean_log
lines="$(grep "^Joint: " <<<"$output")"
[ "$(grep -c " Bob fixed " <<<"$lines")" -ge 300 ] || fail "fewer than 300 fixed steps of the bob were logged"

python3 - "$lines" <<'PYTHON' || fail "the joints are off the level's numbers"
import math, struct, sys
g, dt, L, mass = 10.0, 0.01, 1.0, 2.0

def f(bits):
    return struct.unpack("<f", struct.pack("<I", int(bits)))[0]

def expect(cond, text):
    if not cond:
        sys.exit(text)

breaks, weight, bob = [], {}, {}
for line in sys.argv[1].splitlines():
    words = line.split()
    name, kind, step = words[1], words[2], int(words[3])
    if kind == "OnJointBreak":
        breaks.append((name, step, f(words[4])))
    elif name == "Weight":
        weight[step] = f(words[5])
    elif name == "Bob":
        bob[step] = (f(words[4]), f(words[5]))

expect(len(breaks) == 1, f"breaks heard: {breaks}")
name, step, value = breaks[0]
expect(name == "Weight" and step == 1, f"the break came to {name} after {step} fixed steps")
expect(abs(value - mass * g) <= 0.05 * mass * g, f"break value {value}, expected about {mass * g}")
# Gone with its joint, the weight falls from where the first step left it.
y1 = weight[1]
for n in range(2, 40):
    k = n - 1
    expected = y1 - g * dt * dt * k * (k + 1) / 2
    expect(abs(weight[n] - expected) <= 1e-3, f"weight at step {n}: {weight[n]}, free fall gives {expected}")

# The bob's angle from the vertical through the anchor (at the origin).
angles = [(n, math.atan2(x, -y)) for n, (x, y) in sorted(bob.items())]
crossings = []
for (n0, a0), (n1, a1) in zip(angles, angles[1:]):
    if a0 > 0.0 and a1 <= 0.0:
        crossings.append(dt * (n0 + a0 / (a0 - a1)))
expect(len(crossings) >= 2, f"the bob crossed the vertical {len(crossings)} times")
period = (crossings[-1] - crossings[0]) / (len(crossings) - 1)
expected = 2 * math.pi * math.sqrt(L / g)
expect(abs(period - expected) <= 0.02 * expected, f"period {period}, expected {expected}")
widest = max(abs(a) for _, a in angles)
expect(abs(widest - math.radians(5.0)) <= math.radians(0.5), f"the bob swung to {math.degrees(widest)} degrees")
PYTHON
echo "PASS"
