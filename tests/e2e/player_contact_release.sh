#!/usr/bin/env bash
# Bodies that go, and bodies stored with values that are not finite, in tavix-player on a level built by tavix-data
# (tests/fixtures/contact_release_level: gravity g = -10, fixed step dt = 0.02 s, one step a frame). E2E.ContactProbe
# logs heights and messages on every object ("Contact: NAME ...", as in player_contact_level.sh); E2E.ContactDestroyer
# destroys its own whole object on the first contact it hears:
# - Lander, a body falling onto the static Floor, goes when it lands: the next step gives Floor OnCollisionExit
#   with the other collider null;
# - Visitor, a body without gravity inside the static trigger Gate, goes when it hears the trigger: the next step
#   gives Gate OnTriggerExit with null.
# The built file is changed first so that Stray, a body described at (1234.5, 2, 5), stands at (NaN, 2, 5), and the
# ConstantForce on Pushed (mass 1, at height 4), described as (4321.5, 10, 0), pushes with (NaN, 10, 0): the player
# says each once, Stray falls freely from (0, 2, 5) and Pushed keeps its height, its weight borne by what is left of
# the force.
set -uo pipefail
player="$1"
tool="$2"
description="$3"
work="$(mktemp -d)"
bundle=""
trap 'rm -rf "$work" "$bundle"' EXIT
source "$(dirname "$0")/lib.sh"

bundle="$(level_bundle "$player" "$tool" "$description")" || fail "no bundle"
python3 - "$bundle/Data/mainData" <<'PY' || fail "the stored values to damage were not found"
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
nan = struct.pack("<I", 0x7FC00000)
for marker in (1234.5, 4321.5):
    bits = struct.pack("<f", marker)
    assert data.count(bits) == 1, (marker, data.count(bits))
    data[data.find(bits):data.find(bits) + 4] = nan
open(path, "wb").write(data)
PY

run_bundle "$bundle" 120 --virtual-time --frame-clock 0.02 --frames 60
expect_status "$status" 0 "tavix-player"
grep -q "Exception:" <<<"$output" && fail "a script raised an exception"
expect_line "The Rigidbody of 'Stray' is stored at a position or rotation that is not finite (nan, 2, 5); it starts at (0, 2, 5)" \
    "the body stored at NaN"
expect_line "The ConstantForce of 'Pushed' holds a force or torque that is not finite; its components that are not finite are 0" \
    "the force stored with NaN"
# Those two lines are the only ones from the physics code and its kit: the kit refused no pose and no force.
[ "$(grep -cE "\(Filename: [^)]*physics/" <<<"$output")" -eq 2 ] || fail "physics lines besides the two repairs"
expect_line "ContactDestroyer: Lander destroys itself on OnCollisionEnter" "the lander going"
expect_line "ContactDestroyer: Visitor destroys itself on OnTriggerEnter" "the visitor going"

python3 - "$(grep "^Contact: " <<<"$output")" <<'PYTHON' || fail "the level's messages and heights are off"
import struct, sys
g, dt = -10.0, 0.02

def f(bits):
    return struct.unpack("<f", struct.pack("<I", int(bits)))[0]

def expect(cond, text):
    if not cond:
        sys.exit(text)

heights, events = {}, []
for line in sys.argv[1].splitlines():
    words = line.split()
    name, kind, step = words[1], words[2], int(words[3])
    if kind == "fixed":
        heights.setdefault(name, {})[step] = f(words[4])
    else:
        events.append((name, kind, step, words[4]))

def only(name, kind, other):
    found = [e for e in events if e[0] == name and e[1] == kind and e[3] == other]
    expect(len(found) == 1, f"{name} {kind} {other}: {len(found)} messages, expected 1: {events}")
    return found[0][2]

# The lander lands, goes at the end of that frame, and the floor hears the next step that it left.
landed = only("Floor", "OnCollisionEnter", "Lander")
expect(only("Lander", "OnCollisionEnter", "Floor") == landed, "the two sides heard the landing apart")
expect(only("Floor", "OnCollisionExit", "null") == landed + 1, "the floor did not hear the lander leave the next step")
# The visitor hears the trigger, goes, and the gate hears the next step that it left.
entered = only("Gate", "OnTriggerEnter", "Visitor")
expect(only("Gate", "OnTriggerExit", "null") == entered + 1, "the gate did not hear the visitor leave the next step")
expect(not [e for e in events if e[0] in ("Lander", "Visitor") and e[2] > landed + 1], "a message after going")
# A probe's message carries the count of its fixed updates so far: the lander's last one was the one before.
expect(max(heights["Lander"]) == landed - 1, "the lander's probe ran on after it went")

# Stray falls freely from y = 2 (its x repaired to 0), until its bottom meets the floor.
free = lambda n: 2.0 + g * dt * dt * n * (n + 1) / 2
n = 0
while free(n) - 0.5 > 0.05:
    y = heights["Stray"][n]
    expect(abs(y - free(n)) <= 1e-4, f"Stray step {n}: y {y}, expected {free(n)}")
    n += 1
expect(n > 10, f"Stray fell for only {n} steps")
expect(abs(heights["Stray"][max(heights["Stray"])] - 0.5) <= 0.01, "Stray does not rest on the floor")
# Pushed: the force's y bears its weight, every step.
for step, y in heights["Pushed"].items():
    expect(abs(y - 4.0) <= 1e-4, f"Pushed step {step}: y {y}")
print(f"landed at {landed}, entered at {entered}; Stray fell {n} steps; Pushed held {len(heights['Pushed'])} steps")
PYTHON
echo "PASS"
