#!/usr/bin/env bash
# The boss's vertical follower inside the player: in a level described by hand (tests/fixtures/follower_level) the
# "Boss" object carries a disabled VerticalFollower and E2E.FollowerProbe, whose field holds one follow element; after
# the first frame's updates the probe reads it with the follower's reader and sets the follower up, and after every
# frame's updates it logs the mover's y, the frame's delta time and the follower's flags. Every logged height is
# recomputed here from the description, frame by frame in single precision: the end rule (near the player's height
# by whole units below 20, the near time restarted after a break, firing once it passes the element's time), then
# the steady step toward the player's y less 110 with its dead zone of 3 and without passing the height, then the
# clamp into the boss area by its transform's y and its box's height (not the box's centre); the rule disables the
# follower, and from then on the mover stays where that frame's step left it.
set -uo pipefail
player="$1"
data="$2"
resources="$3"
description="$4"
source "$(dirname "$0")/lib.sh"

bundle="$(make_bundle "$player" "$data")" || exit 1
trap 'rm -rf "$bundle"' EXIT
copy_builtin_resources "$bundle" "$resources"

run_bundle "$bundle" 60 --screen 160x120@1 --frames 40 --virtual-time --frame-clock 0.05
expect_status "$status" 0 "tavix-player"
expect_clean_log

python3 - "$output" "$description" <<'PY' || fail "the mover is not where the follower's rules put it"
import json, math, re, struct, sys
import xml.etree.ElementTree as ET

log, description = sys.argv[1], sys.argv[2]
objects = {o.get("id"): o for o in json.load(open(description))["objects"]}
def fields(name): return objects[name]["fields"]
def f32(x): return struct.unpack("f", struct.pack("f", x))[0]

element = ET.fromstring(fields("probe")["m_FollowElement"])
attributes = list(element.attrib.values())
assert element.tag.lower() == "near", element.tag
duration, speed = f32(float(attributes[0])), f32(float(attributes[2]))
assert attributes[1].lower() == "steady" and attributes[3].lower() == "false", attributes
mover_y = f32(fields("moverT")["m_LocalPosition"]["y"])
target_y = f32(fields("playerT")["m_LocalPosition"]["y"])
area_y = f32(fields("areaT")["m_LocalPosition"]["y"])
area_height = f32(fields("areaB")["m_Size"]["y"])
near_range = f32(20.0)

number = r"(-?[0-9.E+-]+)"
frames = [(int(float(n)), float(y), float(dt), a == "true", e == "true") for n, y, dt, a, e in re.findall(
    rf"^FollowerProbe: frame {number} y {number} dt {number} active (true|false) enabled (true|false)$", log, re.M)]
assert len(frames) >= 30, len(frames)
assert [f[0] for f in frames] == list(range(1, len(frames) + 1)), "frames missing"

enabled, active, was_near, near_time = False, False, False, f32(0)
fired_at = None
bad = []
for n, y, dt, logged_active, logged_enabled in frames:
    if enabled:
        dt = f32(dt)
        distance = math.trunc(f32(target_y - mover_y))
        if abs(distance) < near_range:
            if not was_near:
                near_time = f32(0)
            was_near = True
            near_time = f32(near_time + dt)
            if near_time > duration:
                active, enabled = False, False
                fired_at = n
        else:
            was_near = False
        height = f32(target_y - f32(110))
        offset = f32(mover_y - height)
        step = f32(0)
        if offset > 3:
            step = f32(-f32(speed * dt))
        elif offset < -3:
            step = f32(speed * dt)
        if abs(step) > abs(offset):
            step = f32(-offset)
        mover_y = f32(mover_y + step)
        top, bottom = f32(area_y + f32(0.5 * area_height)), f32(area_y - f32(0.5 * area_height))
        if mover_y > top:
            mover_y = top
        elif mover_y < bottom:
            mover_y = bottom
    if n == 1:
        # The probe sets the follower up after this frame's updates.
        enabled, active = True, True
        expected_active, expected_enabled = False, False
    else:
        expected_active, expected_enabled = active, enabled
    if f32(y) != mover_y or logged_active != expected_active or logged_enabled != expected_enabled:
        bad.append((n, y, mover_y, logged_active, expected_active, logged_enabled, expected_enabled))
assert not bad, bad[:5]
# The rule fired inside the run, and the mover came down from the area's top through the near band.
assert fired_at is not None and fired_at < len(frames) - 5, fired_at
assert frames[1][1] == f32(area_y + f32(0.5 * area_height)), frames[1]
print(f"the follower's {len(frames)} frames match; the near rule fired at frame {fired_at}")
PY
echo "PASS"
