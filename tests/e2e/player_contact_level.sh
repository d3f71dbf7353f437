#!/usr/bin/env bash
# Colliders, a trigger and contact messages in tavix-player. The level (tests/fixtures/contact_level) has gravity
# g = -10 and a fixed step dt = 0.02 s: a static Floor box whose top is y = 0, a static trigger Gate spanning
# y 1.5..2.5, a unit Box with a body starting at y0 = 5, and a unit Ghost box on layer 8, which the layer matrix
# keeps apart from the floor's layer 0. E2E.ContactProbe on Box, Floor, Gate and Ghost logs the height after every step
# count and each collision and trigger message with the step count. Free fall after n steps: y0 + g dt^2 n(n+1)/2.
set -uo pipefail
player="$1"
data="$2"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT

run_bundle "$bundle" 120 --virtual-time --frames 120
expect_status "$status" 0 "tavix-player"
expect_clean_log
grep -qE "\(Filename: [^)]*physics/" <<<"$output" && fail "a line from the physics code or its kit"
first="$(grep "^Contact: " <<<"$output")"
[ "$(grep -c " fixed " <<<"$first")" -ge 600 ] || fail "fewer than 150 fixed steps per probe were logged"

python3 - "$first" <<'PYTHON' || fail "the level's contacts are off the fixed step's numbers"
import struct, sys
y0, g, dt, half = 5.0, -10.0, 0.02, 0.5
box_x, box_z = 0.3, -0.2
gate_top, gate_bottom = 2.5, 1.5

def f(bits):
    return struct.unpack("<f", struct.pack("<I", int(bits)))[0]

def free(n):
    return y0 + g * dt * dt * n * (n + 1) / 2

def first_step(test):
    n = 0
    while not test(free(n)):
        n += 1
    return n

heights = {"Box": {}, "Ghost": {}}
events = []
for line in sys.argv[1].splitlines():
    words = line.split()
    name, kind, step = words[1], words[2], int(words[3])
    if kind == "fixed":
        if name in heights:
            heights[name][step] = f(words[4])
    else:
        events.append((name, kind, step, words[4:]))

def expect(cond, text):
    if not cond:
        sys.exit(text)

def only(name, kind):
    found = [e for e in events if e[0] == name and e[1] == kind]
    expect(len(found) == 1, f"{name} {kind}: {len(found)} messages, expected 1: {found}")
    return found[0]

landing = first_step(lambda y: y - half <= 0.0)
enter = first_step(lambda y: y - half < gate_top)
leave = first_step(lambda y: y + half < gate_bottom)

# Free fall until the step before the landing.
for n in range(landing - 1):
    expect(abs(heights["Box"][n] - free(n)) <= 1e-4, f"Box step {n}: y {heights['Box'][n]}, expected {free(n)}")
# The layered box never meets the floor.
for n, y in heights["Ghost"].items():
    expect(abs(y - free(n)) <= 1e-4 + 1e-5 * abs(free(n)), f"Ghost step {n}: y {y}, expected {free(n)}")

for name, other in (("Box", "Gate"), ("Gate", "Box")):
    _, _, step, words = only(name, "OnTriggerEnter")
    expect(abs(step - enter) <= 1 and words == [other], f"{name} trigger enter at {step} with {words}, expected {enter}")
    _, _, step, words = only(name, "OnTriggerExit")
    expect(abs(step - leave) <= 1 and words == [other], f"{name} trigger exit at {step} with {words}, expected {leave}")

_, _, step, words = only("Box", "OnCollisionEnter")
expect(abs(step - landing) <= 1, f"landing at step {step}, expected {landing}")
# Seen from the box: the floor's collider and no body.
expect(words[0:2] == ["Floor", "null"], f"the box landed on {words[0:2]}")
box_velocity = [f(w) for w in words[2:5]]
count = int(words[5])
expect(count >= 1 and len(words) == 6 + 8 * count, f"contact list {words}")
box_points = []
for i in range(count):
    item = words[6 + 8 * i: 14 + 8 * i]
    px, py, pz, nx, ny, nz = (f(w) for w in item[0:6])
    box_points.append((item[0:3], (nx, ny, nz)))
    expect(item[6:8] == ["Box", "Floor"], f"contact {i} colliders {item[6:8]} seen from the box")
    expect(abs(py) <= 0.02, f"contact {i} at y {py}")
    expect(abs(px - box_x) <= half + 0.02 and abs(pz - box_z) <= half + 0.02, f"contact {i} at x {px} z {pz}")
    expect(abs(nx) < 1e-4 and abs(abs(ny) - 1) < 1e-4 and abs(nz) < 1e-4, f"contact {i} normal {nx} {ny} {nz}")

# The same record seen from the floor: the box's collider and body, the velocity and the normals negated, the
# points as they are and the two colliders of each point swapped.
_, _, floor_step, words = only("Floor", "OnCollisionEnter")
expect(floor_step == step, f"the floor heard the landing at step {floor_step}, the box at {step}")
expect(words[0:2] == ["Box", "Box"], f"the floor was hit by {words[0:2]}")
expect([f(w) for w in words[2:5]] == [-v for v in box_velocity], f"relative velocity seen from the floor")
expect(int(words[5]) == count, "the floor heard another number of contacts")
for i in range(count):
    item = words[6 + 8 * i: 14 + 8 * i]
    expect(item[0:3] == box_points[i][0], f"contact {i}: another point seen from the floor")
    expect(tuple(f(w) for w in item[3:6]) == tuple(-n for n in box_points[i][1]), f"contact {i}: normal not negated")
    expect(item[6:8] == ["Floor", "Box"], f"contact {i} colliders {item[6:8]} seen from the floor")
expect(not [e for e in events if e[1] == "OnCollisionExit"], "the resting box left the floor")
expect(not [e for e in events if e[0] == "Ghost"], "the layered box heard a message")
last = max(heights["Box"])
expect(abs(heights["Box"][last] - half) <= 0.01, f"the box rests at {heights['Box'][last]}")
PYTHON

run_bundle "$bundle" 120 --virtual-time --frames 120 >/dev/null
second="$(grep "^Contact: " <<<"$output")"
[ "$first" == "$second" ] || fail "a second run logged other contacts"
echo "PASS"
